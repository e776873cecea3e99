#pragma once

#include <SFML/Graphics/RenderWindow.hpp>
#include <string>

// Waits until the X server shows the window, so that what is drawn into it
// is kept on screen. False if it is not shown within 30 seconds.
[[nodiscard]] bool waitUntilShown(sf::RenderWindow& window);

// Saves what the X server shows in the window once the frames presented in
// it are on screen, the picture a player sees, as a PNG file. False, with
// the reason on stderr, if it cannot.
[[nodiscard]] bool saveShownPicture(sf::RenderWindow& window, const std::string& path);
