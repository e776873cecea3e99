#pragma once

#include <SFML/Graphics/RenderWindow.hpp>

#include "core/game.h"
#include "platform/desktop/full_screen.h"
#include "view/replay_controls.h"

class FrameCanvas;

// The window's events while a replay is watched: P pauses, F plays four
// times as fast and back, M turns the sound off and on as in play, Escape
// or closing the window ends. The player's steering (keys, wheel, mouse,
// pads) does nothing: the replay holds the input. A lost focus does not
// pause either: nothing is missed by a watcher who looks away. F11 takes
// the window to full screen and back, as in play.
class WatchEvents {
  public:
    // Takes every waiting event. Returns false once the watcher asked to end.
    [[nodiscard]] bool handleEvents(sf::RenderWindow& window, FrameCanvas& canvas,
                                    ReplayControls& controls, Game& game);
    // Whether the window's picture was lost or changed size since the last
    // call: a held picture is shown again.
    [[nodiscard]] bool takeRedraw();
    // Full screen from the start (--fullscreen); F11 leaves it.
    void enterFullScreen(const sf::RenderWindow& window);

  private:
    FullScreen fullScreen_;
    bool redraw_ = false;
};
