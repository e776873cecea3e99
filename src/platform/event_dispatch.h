#pragma once

#include <SFML/Graphics/RenderWindow.hpp>

#include "core/game.h"

class FrameCanvas;

// Drains the window's event queue into the game. Returns false once the player
// asked to quit (Escape or the close request).
[[nodiscard]] bool handleEvents(sf::RenderWindow& window, Game& game, FrameCanvas& canvas);
