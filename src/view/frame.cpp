#include "view/frame.h"

void composeFrame(const Game& game, unsigned width, unsigned height, DisplayList& list) {
    list.clear();
    // The veil over the last picture: opaque erases it, translucent leaves trails.
    const auto alpha = static_cast<sf::Uint8>(game.fadeAlpha & 0xFF);
    list.addRect({{static_cast<float>(width), static_cast<float>(height)}, {0, 0, 0, alpha}});
}
