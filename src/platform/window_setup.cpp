#include "platform/window_setup.h"

#include <SFML/Graphics/View.hpp>

void openGameWindow(sf::RenderWindow& window) {
    sf::ContextSettings settings;
    settings.depthBits = 0;
    settings.stencilBits = 0;
    settings.antialiasingLevel = 0;
    settings.majorVersion = 2;
    settings.minorVersion = 0;
    window.create(sf::VideoMode(800, 600, 32), sf::String("Zelmur!"), sf::Style::Default,
                  settings);
    window.setKeyRepeatEnabled(false);
}

void followWindowSize(sf::RenderWindow& window, unsigned width, unsigned height) {
    window.setView(sf::View(sf::FloatRect(0.f, 0.f, static_cast<float>(width),
                                          static_cast<float>(height))));
}
