#include "platform/window_setup.h"

#include <SFML/Graphics/View.hpp>
#include <SFML/System/Err.hpp>

void openGameWindow(sf::RenderWindow& window) {
    sf::ContextSettings settings;
    settings.depthBits = 0;
    settings.stencilBits = 0;
    settings.antialiasingLevel = 0;
    settings.majorVersion = 2;
    settings.minorVersion = 0;
    // Creating a window reports driver details on some X servers (no vertical
    // sync control, for one) that mean nothing to a player: keep them quiet.
    std::streambuf* const errors = sf::err().rdbuf(nullptr);
    window.create(sf::VideoMode(800, 600, 32), sf::String("Zelmur!"), sf::Style::Default,
                  settings);
    sf::err().rdbuf(errors);
    window.setKeyRepeatEnabled(false);
}

void followWindowSize(sf::RenderWindow& window, unsigned width, unsigned height) {
    window.setView(sf::View(sf::FloatRect(0.f, 0.f, static_cast<float>(width),
                                          static_cast<float>(height))));
}
