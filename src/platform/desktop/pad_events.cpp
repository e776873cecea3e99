#include "platform/desktop/pad_events.h"

#include <SFML/Config.hpp>
#include <SFML/Window/Joystick.hpp>
#include <optional>

namespace {

constexpr unsigned kButtonA = 0;
// Linux's joystick driver numbers a pad's buttons in the order of their key
// codes. An Xbox-style pad (A, B, X, Y, the shoulders, Back, Start, the guide
// button, the two sticks' presses: 11) has Start at 7. A PlayStation pad
// (hid-playstation) also counts its two triggers as buttons, 13 in all, and
// its Start (Options) comes two later, at 9, where an Xbox-style pad has the
// left stick's press.
constexpr unsigned kStartOfFewButtons = 7;
constexpr unsigned kStartOfManyButtons = 9;
constexpr unsigned kManyButtons = 13;

std::optional<PadButton> padButtonOf(unsigned button, unsigned buttonCount) {
    if (button == kButtonA) return PadButton::A;
    if (button == startButton(buttonCount)) return PadButton::Start;
    return std::nullopt;
}

void moveAxis(Gamepads& pads, Game& game, unsigned pad, sf::Joystick::Axis axis, float position) {
    if (axis == sf::Joystick::Axis::X) {
        pads.moveAxis(game, pad, PadAxis::Stick, position);
    } else if (axis == sf::Joystick::Axis::PovX) {
        pads.moveAxis(game, pad, PadAxis::Dpad, position);
    }
}

void holdButton(Gamepads& pads, Game& game, unsigned pad, unsigned button, bool down,
                const ButtonCountOf& buttonCount) {
    if (const std::optional<PadButton> padButton = padButtonOf(button, buttonCount(pad))) {
        pads.holdButton(game, pad, *padButton, down);
    }
}

}  // namespace

unsigned startButton(unsigned buttonCount) {
    return buttonCount >= kManyButtons ? kStartOfManyButtons : kStartOfFewButtons;
}

#if SFML_VERSION_MAJOR >= 3

bool handlePadEvent(const sf::Event& event, Gamepads& pads, Game& game,
                    const ButtonCountOf& buttonCount) {
    if (const auto* moved = event.getIf<sf::Event::JoystickMoved>()) {
        moveAxis(pads, game, moved->joystickId, moved->axis, moved->position);
    } else if (const auto* pressed = event.getIf<sf::Event::JoystickButtonPressed>()) {
        holdButton(pads, game, pressed->joystickId, pressed->button, true, buttonCount);
    } else if (const auto* released = event.getIf<sf::Event::JoystickButtonReleased>()) {
        holdButton(pads, game, released->joystickId, released->button, false, buttonCount);
    } else if (const auto* gone = event.getIf<sf::Event::JoystickDisconnected>()) {
        pads.disconnect(gone->joystickId);
    } else {
        // A pad plugged in counts once it presses something.
        return event.is<sf::Event::JoystickConnected>();
    }
    return true;
}

#else

bool handlePadEvent(const sf::Event& event, Gamepads& pads, Game& game,
                    const ButtonCountOf& buttonCount) {
    switch (event.type) {
        case sf::Event::JoystickMoved:
            moveAxis(pads, game, event.joystickMove.joystickId, event.joystickMove.axis,
                     event.joystickMove.position);
            return true;
        case sf::Event::JoystickButtonPressed:
        case sf::Event::JoystickButtonReleased:
            holdButton(pads, game, event.joystickButton.joystickId, event.joystickButton.button,
                       event.type == sf::Event::JoystickButtonPressed, buttonCount);
            return true;
        case sf::Event::JoystickDisconnected:
            pads.disconnect(event.joystickConnect.joystickId);
            return true;
        // A pad plugged in counts once it presses something.
        case sf::Event::JoystickConnected:
            return true;
        default:
            return false;
    }
}

#endif

bool anyPadConnected() {
    for (unsigned pad = 0; pad < sf::Joystick::Count; ++pad) {
        if (sf::Joystick::isConnected(pad)) return true;
    }
    return false;
}
