/*
 * Empties the window's event queue and passes each event along a chain: first the settings
 * screen's handling of the pad, then the pad's part in play, then the window, keys and pointer.
 * The first link that takes an event ends its way. The handling is written twice, for SFML 3 and
 * for SFML 2, behind the same handleEvents, and a false from it means that the player quits.
 * Resizing and regained focus raise a redraw flag, which stays up until takeRedraw collects it.
 */
#include "platform/desktop/event_dispatch.h"

#include <SFML/Config.hpp>
#include <SFML/Window/Event.hpp>
#include <SFML/Window/Joystick.hpp>
#include <cmath>

#include "platform/desktop/frame_canvas.h"
#include "platform/desktop/pad_events.h"
#include "platform/desktop/sfml_compat.h"
#include "platform/desktop/window_setup.h"
#include "view/picture_fit.h"

namespace {

// Full screen and back, whatever the game is doing: it is the window's, not play's.
constexpr sf::Keyboard::Key kFullScreenKey = sf::Keyboard::Key::F11;

// Returns false for the key that quits. The keys of play are the player's
// (the settings); the settings screen takes every key while it is open.
bool pressKey(Game& game, SettingsDesk& settings, sf::Keyboard::Key key) {
    // The answer goes up unchanged through handle and handleEvents, so false means quitting and
    // nothing else.
    return settings.pressKey(game, key);
}

// The pointer steers round the centre of the picture as the window shows it:
// its place in the picture's box, whose shape is the picture's.
void movePointer(const sf::RenderWindow& window, Game& game, int x, int y) {
    const sf::Vector2u size = window.getSize();
    const PictureFit fit =
        fitPicture(kPictureSize, {static_cast<float>(size.x), static_cast<float>(size.y)});
    // Taken relative to the box's corner: if the box starts at x 100, a pointer at 150 becomes 50
    // and one at 40 becomes -60. Places outside the picture are passed on too, so the game can get
    // negative coordinates.
    game.movePointer(x - static_cast<int>(fit.origin.x), y - static_cast<int>(fit.origin.y),
                     static_cast<unsigned>(fit.size.x), static_cast<unsigned>(fit.size.y));
}

// A press opens no game while the settings screen is open: it is the screen's,
// at its place in the picture.
void pressMouseButton(const sf::RenderWindow& window, Game& game, SettingsDesk& settings, int x,
                      int y) {
    const sf::Vector2u size = window.getSize();
    const PictureFit fit =
        fitPicture(kPictureSize, {static_cast<float>(size.x), static_cast<float>(size.y)});
    // Picture units per window pixel, 0.5 when the box is twice the picture's width. The width
    // alone is enough because the box keeps the picture's shape. A box without width would divide
    // by zero, so it gets 1.
    const double scale = fit.size.x > 0 ? kPictureSize.x / fit.size.x : 1;
    const auto inPicture = [&](int at, float origin) {
        // Rounds down, where a bare cast would round towards zero: with the origin at 100 and a
        // scale of 0.5, a press at 99 gives -0.5, which must become -1 and not 0, the first column
        // inside the picture.
        return static_cast<long long>(std::floor((at - origin) * scale));
    };
    if (settings.pressPointer(inPicture(x, fit.origin.x), inPicture(y, fit.origin.y),
                              static_cast<unsigned>(kPictureSize.x),
                              static_cast<unsigned>(kPictureSize.y))) {
        // The settings screen took the press, so the game must not see it.
        return;
    }
    game.pressMouseButton();
}

void resize(sf::RenderWindow& window, FrameCanvas& canvas, unsigned width, unsigned height) {
    // Window and canvas both get the size that the event reports, so the two agree even if the
    // window has changed again since.
    followWindowSize(window, width, height);
    canvas.resize(width, height);
}

}  // namespace

#if SFML_VERSION_MAJOR >= 3

namespace {

// Returns false once the player asked to quit.
bool handle(const sf::Event& event, sf::RenderWindow& window, Game& game, FrameCanvas& canvas,
            SettingsDesk& settings, WheelSteps& wheelSteps, FullScreen& fullScreen, bool& redraw) {
    if (event.is<sf::Event::Closed>()) return false;
    if (const auto* key = event.getIf<sf::Event::KeyPressed>()) {
        // Tested before the settings see the key, so full screen can be switched even while their
        // screen takes all the others.
        if (key->code == kFullScreenKey) {
            fullScreen.toggle(nativeHandle(window));
            return true;
        }
        return pressKey(game, settings, key->code);
    }
    if (const auto* wheel = event.getIf<sf::Event::MouseWheelScrolled>()) {
        // A sideways wheel is ignored, yet the answer is true, since false would quit the game.
        if (wheel->wheel != sf::Mouse::Wheel::Vertical) return true;
        // Deltas may be fractions here: three reports of 0.4 give 0, 0 and then 1 step, with about
        // 0.2 carried on. While no step is complete the game is not called.
        if (const int steps = wheelSteps.take(wheel->delta)) game.moveWheel(steps);
    } else if (const auto* pressed = event.getIf<sf::Event::MouseButtonPressed>()) {
        pressMouseButton(window, game, settings, pressed->position.x, pressed->position.y);
    } else if (event.is<sf::Event::MouseButtonReleased>()) {
        game.releaseMouseButton();
    } else if (const auto* moved = event.getIf<sf::Event::MouseMoved>()) {
        movePointer(window, game, moved->position.x, moved->position.y);
    } else if (const auto* resized = event.getIf<sf::Event::Resized>()) {
        resize(window, canvas, resized->size.x, resized->size.y);
        redraw = true;
    } else if (event.is<sf::Event::FocusLost>()) {
        game.lookAway();
    } else if (event.is<sf::Event::FocusGained>()) {
        // Only the picture is asked for again; the game is told when focus is lost but not when it
        // returns.
        redraw = true;
    }
    return true;
}

}  // namespace

bool EventDispatch::handleEvents(sf::RenderWindow& window, Game& game, FrameCanvas& canvas) {
    while (const std::optional<sf::Event> event = window.pollEvent()) {
        // The settings come first, so a pad event they take does not act on play as well.
        if (settings_.handlePad(*event, game)) continue;
        if (handlePadEvent(*event, pads_, game, sf::Joystick::getButtonCount)) continue;
        // Quitting returns at once and leaves the rest of the queue unread.
        if (!handle(*event, window, game, canvas, settings_, wheel_, fullScreen_, redraw_)) return false;
    }
    return true;
}

#else

namespace {

// Returns false once the player asked to quit.
bool handle(const sf::Event& event, sf::RenderWindow& window, Game& game, FrameCanvas& canvas,
            SettingsDesk& settings, FullScreen& fullScreen, bool& redraw) {
    // In SFML 2 the event is a union: only the member that belongs to its type may be read, so
    // each case keeps to its own.
    switch (event.type) {
        case sf::Event::Closed: return false;
        case sf::Event::KeyPressed:
            if (event.key.code == kFullScreenKey) {
                fullScreen.toggle(nativeHandle(window));
                return true;
            }
            return pressKey(game, settings, event.key.code);
        // Whole notches only: the delta is an int here.
        case sf::Event::MouseWheelMoved: game.moveWheel(event.mouseWheel.delta); break;
        case sf::Event::MouseButtonPressed:
            pressMouseButton(window, game, settings, event.mouseButton.x, event.mouseButton.y);
            break;
        case sf::Event::MouseButtonReleased: game.releaseMouseButton(); break;
        case sf::Event::MouseMoved:
            movePointer(window, game, event.mouseMove.x, event.mouseMove.y);
            break;
        case sf::Event::Resized:
            resize(window, canvas, event.size.width, event.size.height);
            redraw = true;
            break;
        case sf::Event::LostFocus: game.lookAway(); break;
        case sf::Event::GainedFocus: redraw = true; break;
        // Other events are dropped, and like every case that breaks they end in true, so play goes
        // on.
        default: break;
    }
    return true;
}

}  // namespace

bool EventDispatch::handleEvents(sf::RenderWindow& window, Game& game, FrameCanvas& canvas) {
    sf::Event event;
    // The same event object is filled anew on each turn, until the queue is empty.
    while (window.pollEvent(event)) {
        if (settings_.handlePad(event, game)) continue;
        if (handlePadEvent(event, pads_, game, sf::Joystick::getButtonCount)) continue;
        if (!handle(event, window, game, canvas, settings_, fullScreen_, redraw_)) return false;
    }
    return true;
}

#endif

void EventDispatch::enterFullScreen(const sf::RenderWindow& window) {
    // Uses the same fullScreen_ that F11 toggles, so that key can leave a full screen entered
    // here. The window has to be open already, as its native handle is asked for.
    fullScreen_.enter(nativeHandle(window));
}

bool EventDispatch::takeRedraw() {
    // Reading the flag also lowers it: several resizes between two calls ask for one redraw, and a
    // second call straight after gives false.
    const bool redraw = redraw_;
    redraw_ = false;
    return redraw;
}
