#pragma once

#include <SFML/Graphics/RenderWindow.hpp>

#include "core/game.h"
#include "core/wheel_steps.h"

class FrameCanvas;

// Drains the window's event queue into the game.
class EventDispatch {
public:
    // Returns false once the player asked to quit (Escape or the close request).
    [[nodiscard]] bool handleEvents(sf::RenderWindow& window, Game& game, FrameCanvas& canvas);

private:
    WheelSteps wheel_;  // SFML 3 reports the wheel in fractions of a notch
};
