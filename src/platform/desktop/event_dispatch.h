#pragma once

#include <SFML/Graphics/RenderWindow.hpp>

#include "core/game.h"
#include "core/gamepads.h"
#include "core/wheel_steps.h"
#include "platform/desktop/full_screen.h"
#include "platform/desktop/settings_desk.h"

class FrameCanvas;

// Hands the window's events, and the pads' that SFML reads with them, to the game.
class EventDispatch {
public:
    // Takes every waiting event. Returns false once the player asked to quit
    // (Escape or the close request). F11 takes the window to full screen
    // and back.
    [[nodiscard]] bool handleEvents(sf::RenderWindow& window, Game& game, FrameCanvas& canvas);
    // Full screen from the start (--fullscreen); F11 leaves it.
    void enterFullScreen(const sf::RenderWindow& window);
    // Whether the window's picture was lost or changed size since the last
    // call: a paused game shows it again.
    [[nodiscard]] bool takeRedraw();
    // The player's settings and their screen, which S opens from the title.
    [[nodiscard]] SettingsDesk& settings() { return settings_; }

private:
    WheelSteps wheel_;  // SFML 3 reports the wheel in fractions of a notch
    Gamepads pads_;
    FullScreen fullScreen_;
    SettingsDesk settings_;
    bool redraw_ = false;
};
