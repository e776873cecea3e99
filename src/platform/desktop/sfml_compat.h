#pragma once

#include <SFML/Graphics/Rect.hpp>
#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/Window/Window.hpp>

// Calls whose spelling differs between SFML 2 and SFML 3, for the few places
// outside the event and window code that need them.

// Makes the off-screen target the given size; false if it cannot be made.
[[nodiscard]] bool sizeRenderTexture(sf::RenderTexture& texture, unsigned width, unsigned height);

// The window system's handle of the window (an X window id here).
[[nodiscard]] sf::WindowHandle nativeHandle(const sf::Window& window);

// The rectangle with this top-left corner and size.
[[nodiscard]] sf::FloatRect floatRect(float left, float top, float width, float height);

// Takes every waiting event off the window's queue, unread.
void discardEvents(sf::Window& window);
