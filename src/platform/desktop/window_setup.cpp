#include "platform/desktop/window_setup.h"

#include <SFML/Config.hpp>
#include <SFML/Graphics/View.hpp>
#include <SFML/System/Err.hpp>

void openGameWindow(sf::RenderWindow& window) {
    sf::ContextSettings settings;
    settings.depthBits = 0;
    settings.stencilBits = 0;
    settings.majorVersion = 2;
    settings.minorVersion = 0;
    // Creating a window reports driver details on some X servers (no vertical
    // sync control, for one) that mean nothing to a player: keep them quiet.
    std::streambuf* const errors = sf::err().rdbuf(nullptr);
#if SFML_VERSION_MAJOR >= 3
    settings.antiAliasingLevel = 0;
    window.create(sf::VideoMode({800, 600}, 32), sf::String("Zelmur!"), sf::Style::Default,
                  sf::State::Windowed, settings);
#else
    settings.antialiasingLevel = 0;
    window.create(sf::VideoMode(800, 600, 32), sf::String("Zelmur!"), sf::Style::Default,
                  settings);
#endif
    sf::err().rdbuf(errors);
    window.setKeyRepeatEnabled(false);
}

void followWindowSize(sf::RenderWindow& window, unsigned width, unsigned height) {
    const sf::Vector2f size(static_cast<float>(width), static_cast<float>(height));
    window.setView(sf::View(size * 0.5f, size));
}
