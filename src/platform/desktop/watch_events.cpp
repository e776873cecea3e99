/*
 * Drains the window's queue while a replay is watched and turns events into calls on the replay
 * controls, the game's mute, the full-screen switch and the canvas. The two versions of
 * handleEvents differ only in how SFML 2 and 3 present an event; both share pressKey and resize,
 * so the keys act alike. Resizes and regained focus only set redraw_, which stays set over further
 * calls until takeRedraw collects it.
 */
#include "platform/desktop/watch_events.h"

#include <SFML/Config.hpp>
#include <SFML/Window/Event.hpp>

#include "platform/desktop/frame_canvas.h"
#include "platform/desktop/sfml_compat.h"
#include "platform/desktop/window_setup.h"

namespace {

// Returns false for the key that ends the watching.
bool pressKey(sf::Keyboard::Key key, ReplayControls& controls, Game& game) {
    switch (key) {
        case sf::Keyboard::Key::Escape:
            return false;
        case sf::Keyboard::Key::P:
            controls.togglePause();
            break;
        case sf::Keyboard::Key::F:
            controls.toggleFast();
            break;
        case sf::Keyboard::Key::M:
            game.pressMute();
            break;
        default:
            break;
    }
    return true;
}

void resize(sf::RenderWindow& window, FrameCanvas& canvas, unsigned width, unsigned height) {
    // Both must follow the new size: the window's view, so that one unit stays one pixel, and the
    // off-screen picture that is copied into it.
    followWindowSize(window, width, height);
    canvas.resize(width, height);
}

}  // namespace

#if SFML_VERSION_MAJOR >= 3

bool WatchEvents::handleEvents(sf::RenderWindow& window, FrameCanvas& canvas,
                               ReplayControls& controls, Game& game) {
    while (const std::optional<sf::Event> event = window.pollEvent()) {
        // Leaving here keeps any later events in the queue, unread; a redraw noted before stays
        // noted.
        if (event->is<sf::Event::Closed>()) return false;
        if (const auto* key = event->getIf<sf::Event::KeyPressed>()) {
            // F11 is taken before pressKey, which has neither the window nor the full-screen
            // state; there it would fall to the default and do nothing.
            if (key->code == sf::Keyboard::Key::F11) {
                fullScreen_.toggle(nativeHandle(window));
            } else if (!pressKey(key->code, controls, game)) {
                return false;
            }
        } else if (const auto* resized = event->getIf<sf::Event::Resized>()) {
            resize(window, canvas, resized->size.x, resized->size.y);
            redraw_ = true;
        } else if (event->is<sf::Event::FocusGained>()) {
            redraw_ = true;
        }
    }
    return true;
}

#else

bool WatchEvents::handleEvents(sf::RenderWindow& window, FrameCanvas& canvas,
                               ReplayControls& controls, Game& game) {
    sf::Event event;
    while (window.pollEvent(event)) {
        switch (event.type) {
            case sf::Event::Closed:
                return false;
            case sf::Event::KeyPressed:
                if (event.key.code == sf::Keyboard::Key::F11) {
                    fullScreen_.toggle(nativeHandle(window));
                } else if (!pressKey(event.key.code, controls, game)) {
                    return false;
                }
                break;
            case sf::Event::Resized:
                resize(window, canvas, event.size.width, event.size.height);
                redraw_ = true;
                break;
            case sf::Event::GainedFocus:
                redraw_ = true;
                break;
            default:
                break;
        }
    }
    return true;
}

#endif

void WatchEvents::enterFullScreen(const sf::RenderWindow& window) {
    fullScreen_.enter(nativeHandle(window));
}

bool WatchEvents::takeRedraw() {
    const bool redraw = redraw_;
    // Cleared as it is read, so several resizes between two calls cost one redraw.
    redraw_ = false;
    return redraw;
}
