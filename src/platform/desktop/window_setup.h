#pragma once

#include <SFML/Graphics/RenderWindow.hpp>

// Opens the game's window: 800 x 600, resizable, with key repeat off so a
// held arrow key moves the lane once. False if SFML could make no window or
// no OpenGL context for it.
[[nodiscard]] bool openGameWindow(sf::RenderWindow& window);

// Keeps one drawing unit equal to one pixel of the window after it was
// resized. The picture itself is fitted to the window by the FrameCanvas,
// which sets its own views.
void followWindowSize(sf::RenderWindow& window, unsigned width, unsigned height);
