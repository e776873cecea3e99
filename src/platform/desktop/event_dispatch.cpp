#include "platform/desktop/event_dispatch.h"

#include <SFML/Config.hpp>
#include <SFML/Window/Event.hpp>

#include "platform/desktop/frame_canvas.h"
#include "platform/desktop/window_setup.h"

namespace {

// Returns false for the key that quits.
bool pressKey(Game& game, sf::Keyboard::Key key) {
    switch (key) {
        case sf::Keyboard::Key::Escape: return false;
        case sf::Keyboard::Key::Left: game.pressLeft(); break;
        case sf::Keyboard::Key::Right: game.pressRight(); break;
        case sf::Keyboard::Key::Space: game.pressSpace(); break;
        default: break;
    }
    return true;
}

void movePointer(const sf::RenderWindow& window, Game& game, int x, int y) {
    const sf::Vector2u size = window.getSize();
    game.movePointer(x, y, size.x, size.y);
}

void resize(sf::RenderWindow& window, FrameCanvas& canvas, unsigned width, unsigned height) {
    followWindowSize(window, width, height);
    canvas.resize(width, height);
}

}  // namespace

#if SFML_VERSION_MAJOR >= 3

bool EventDispatch::handleEvents(sf::RenderWindow& window, Game& game, FrameCanvas& canvas) {
    while (const std::optional<sf::Event> event = window.pollEvent()) {
        if (event->is<sf::Event::Closed>()) return false;
        if (const auto* key = event->getIf<sf::Event::KeyPressed>()) {
            if (!pressKey(game, key->code)) return false;
        } else if (const auto* wheel = event->getIf<sf::Event::MouseWheelScrolled>()) {
            if (wheel->wheel != sf::Mouse::Wheel::Vertical) continue;
            if (const int steps = wheel_.take(wheel->delta)) game.moveWheel(steps);
        } else if (event->is<sf::Event::MouseButtonPressed>()) {
            game.pressMouseButton();
        } else if (event->is<sf::Event::MouseButtonReleased>()) {
            game.releaseMouseButton();
        } else if (const auto* moved = event->getIf<sf::Event::MouseMoved>()) {
            movePointer(window, game, moved->position.x, moved->position.y);
        } else if (const auto* resized = event->getIf<sf::Event::Resized>()) {
            resize(window, canvas, resized->size.x, resized->size.y);
        }
    }
    return true;
}

#else

bool EventDispatch::handleEvents(sf::RenderWindow& window, Game& game, FrameCanvas& canvas) {
    sf::Event event;
    while (window.pollEvent(event)) {
        switch (event.type) {
            case sf::Event::Closed: return false;
            case sf::Event::KeyPressed:
                if (!pressKey(game, event.key.code)) return false;
                break;
            // Whole notches only: the delta is an int here.
            case sf::Event::MouseWheelMoved: game.moveWheel(event.mouseWheel.delta); break;
            case sf::Event::MouseButtonPressed: game.pressMouseButton(); break;
            case sf::Event::MouseButtonReleased: game.releaseMouseButton(); break;
            case sf::Event::MouseMoved:
                movePointer(window, game, event.mouseMove.x, event.mouseMove.y);
                break;
            case sf::Event::Resized: resize(window, canvas, event.size.width, event.size.height); break;
            default: break;
        }
    }
    return true;
}

#endif
