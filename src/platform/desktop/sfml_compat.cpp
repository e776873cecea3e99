/*
 * Puts one set of signatures over SFML 2 and SFML 3. The major version picks one of two sets of
 * definitions at compile time, so a signature changed in one branch must change in the other too.
 */
#include "platform/desktop/sfml_compat.h"

#include <SFML/Config.hpp>
#include <SFML/Window/Event.hpp>

#if SFML_VERSION_MAJOR >= 3

bool sizeRenderTexture(sf::RenderTexture& texture, unsigned width, unsigned height) {
    return texture.resize({width, height});
}

sf::WindowHandle nativeHandle(const sf::Window& window) { return window.getNativeHandle(); }

sf::FloatRect floatRect(float left, float top, float width, float height) {
    return sf::FloatRect({left, top}, {width, height});
}

void discardEvents(sf::Window& window) {
    // An empty optional ends the loop, so this returns at once when nothing is waiting.
    while (window.pollEvent()) {
    }
}

#else

bool sizeRenderTexture(sf::RenderTexture& texture, unsigned width, unsigned height) {
    return texture.create(width, height);
}

sf::WindowHandle nativeHandle(const sf::Window& window) { return window.getSystemHandle(); }

sf::FloatRect floatRect(float left, float top, float width, float height) {
    return sf::FloatRect(left, top, width, height);
}

void discardEvents(sf::Window& window) {
    sf::Event event;
    while (window.pollEvent(event)) {
    }
}

#endif
