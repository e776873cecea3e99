#include "view/frame.h"

#include <cstdint>

#include "view/font.h"
#include "view/hud.h"
#include "view/polar.h"
#include "view/tunnel_view.h"

namespace {

// The title lines, centred, in one colour that changes every frame.
void drawTitle(RandomGenerator& random, unsigned width, unsigned height, DisplayList& list) {
    const Color color = randomTextColor(random);
    drawText(list, "zelmur !", centredStart(width, 8), 20, color);
    drawText(list, "click or press space to start", centredStart(width, 29),
             centredStart(height, 1), color);
    // The settings open from the title only, by S (view/settings_screen.h).
    drawText(list, "press s for settings", centredStart(width, 20), centredStart(height, 1) + 40,
             color);
}

}  // namespace

void composeFrame(const Game& game, RandomGenerator& random, unsigned width, unsigned height,
                  DisplayList& list) {
    list.clear();
    // The veil over the last picture: opaque erases it, translucent leaves trails.
    const auto alpha = static_cast<std::uint8_t>(game.fadeAlpha & 0xFF);
    list.addRect({{static_cast<float>(width), static_cast<float>(height)}, {0, 0, 0, alpha}});

    const TunnelProjection projection = projectionOf(game, width, height);
    drawTunnel(game, projection, random, list);
    drawCannon(game, projection, list);
    drawShots(game, projection, list);
    drawHud(game, random, width, height, list);
    if (!game.started) drawTitle(random, width, height, list);
}

void composeFrame(const Game& game, RandomGenerator& random, unsigned width, unsigned height,
                  const GameOverCard& card, DisplayList& list) {
    composeFrame(game, random, width, height, list);
    if (!game.started && card.shown()) drawGameOverCard(*card.shown(), width, height, list);
}

void composePausedWord(unsigned width, unsigned height, DisplayList& list) {
    list.clear();
    drawText(list, "paused", centredStart(width, 6), centredStart(height, 1), kWhite);
}
