/*
 * Passes the player's input from the window's queue to the game in the order it arrived, and keeps
 * the view and the canvas at the window's size. Closing the window or pressing Escape returns at
 * once, leaving later events unread.
 */
#include "platform/event_dispatch.h"

#include <SFML/Window/Event.hpp>

#include "platform/frame_canvas.h"
#include "platform/window_setup.h"

bool handleEvents(sf::RenderWindow& window, Game& game, FrameCanvas& canvas) {
    sf::Event event;
    while (window.pollEvent(event)) {
        switch (event.type) {
            case sf::Event::Closed: return false;
            case sf::Event::KeyPressed:
                switch (event.key.code) {
                    case sf::Keyboard::Escape: return false;
                    case sf::Keyboard::Left: game.pressLeft(); break;
                    case sf::Keyboard::Right: game.pressRight(); break;
                    case sf::Keyboard::Space: game.pressSpace(); break;
                    default: break;
                }
                break;
            case sf::Event::MouseWheelMoved: game.moveWheel(event.mouseWheel.delta); break;
            // The button is not looked at, so any mouse button counts as the same press, and its
            // release likewise.
            case sf::Event::MouseButtonPressed: game.pressMouseButton(); break;
            case sf::Event::MouseButtonReleased: game.releaseMouseButton(); break;
            case sf::Event::MouseMoved: {
                // Mouse positions are pixels from the window's top left corner, so the game gets
                // the current size along with them.
                const sf::Vector2u size = window.getSize();
                game.movePointer(event.mouseMove.x, event.mouseMove.y, size.x, size.y);
                break;
            }
            case sf::Event::Resized:
                // The view follows first, then the canvas makes its texture anew, which drops the
                // trails drawn so far.
                followWindowSize(window, event.size.width, event.size.height);
                canvas.resize(event.size.width, event.size.height);
                break;
            default: break;
        }
    }
    return true;
}
