/*
 * Routes keyboard, pointer and pad input either to the settings screen or to the game, and carries
 * changes made on the screen to the sound and the disk. Whether screen_ is open decides the route:
 * while it is, input goes to it and then through follow(), which asks the screen if something
 * changed, sets the volumes and saves. While it is closed, keys become game actions, and S or the
 * pad's Back opens the screen if no game has started. begin() comes first, since it supplies the
 * path and the audio that follow() uses.
 */
#include "platform/desktop/settings_desk.h"

#include <SFML/Config.hpp>
#include <SFML/Window/Joystick.hpp>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/desktop/audio.h"
#include "platform/desktop/pad_events.h"
#include "platform/desktop/settings_file.h"
#include "platform/desktop/settings_keys.h"
#include "view/settings_draw.h"

namespace {

constexpr unsigned kButtonA = 0;
constexpr unsigned kButtonB = 1;
// A pad's Back (Select, Share, Create) is the button before its Start.
unsigned backButton(unsigned buttonCount) { return startButton(buttonCount) - 1; }

// As the pads steer: a push past half-way counts once, until the stick is
// back within the dead zone.
int pushOf(float position, int was) {
    // Two thresholds keep a trembling stick from counting twice. From rest, 40 still gives 0 and
    // 60 gives 1; falling back to 40 then keeps the 1, and only 30 or less returns to 0.
    if (std::fabs(position) >= 50) return position < 0 ? -1 : 1;
    if (std::fabs(position) <= 30) return 0;
    return was;
}

void playAction(Game& game, KeyAction action) {
    switch (action) {
        case KeyAction::Left:
            game.pressLeft();
            break;
        case KeyAction::Right:
            game.pressRight();
            break;
        case KeyAction::Start:
            game.pressSpace();
            break;
        case KeyAction::Pause:
            game.pressPause();
            break;
        case KeyAction::Mute:
            game.pressMute();
            break;
    }
}

}  // namespace

// Keeps a pointer to `audio`, which must therefore outlive later input to the screen. The path is
// kept too, so that changes are saved to the file the settings were read from.
void SettingsDesk::begin(Audio& audio) {
    audio_ = &audio;
    path_ = settingsPath(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
    LoadedSettings loaded = loadSettingsFile(path_);
    if (!loaded.warning.empty()) std::fprintf(stderr, "%s\n", loaded.warning.c_str());
    // settings() reads from screen_, so the loaded settings have to be in place before the volumes
    // are taken from it.
    screen_ = SettingsScreen(std::move(loaded.settings));
    audio.setVolumes(settings().musicVolume, settings().effectsVolume);
}

bool SettingsDesk::pressKey(Game& game, sf::Keyboard::Key key) {
    const std::string_view name = keyNameOf(key);
    // Comes before the Escape test, so that Escape on the open screen goes to the screen and does
    // not quit.
    if (screen_.isOpen()) {
        screen_.pressKey(name);
        follow();
        return true;
    }
    if (name == "escape") return false;
    // Tested before the player's own keys: on the title S opens the screen even if it is also
    // bound to an action. Once a game has started, it falls through to that binding.
    if (name == "s" && !game.started) {
        screen_.open();
        return true;
    }
    if (const std::optional<KeyAction> action = settings().actionOf(name))
        playAction(game, *action);
    // A key bound to nothing also returns true, because false means quit to the caller.
    return true;
}

bool SettingsDesk::pressPointer(long long x, long long y, unsigned width, unsigned height) {
    if (!screen_.isOpen()) return false;
    screen_.press(x, y, width, height);
    follow();
    return true;
}

#if SFML_VERSION_MAJOR >= 3

bool SettingsDesk::handlePad(const sf::Event& event, const Game& game) {
    if (const auto* pressed = event.getIf<sf::Event::JoystickButtonPressed>()) {
        const unsigned buttonCount = sf::Joystick::getButtonCount(pressed->joystickId);
        if (!screen_.isOpen()) {
            // Returns at once after opening, so the press that opens the screen is not also handed
            // to padButton(), where Back means screen_.back().
            if (game.started || pressed->button != backButton(buttonCount)) return false;
            screen_.open();
            return true;
        }
        padButton(pressed->button, buttonCount);
    } else if (const auto* moved = event.getIf<sf::Event::JoystickMoved>()) {
        if (!screen_.isOpen()) return false;
        const bool vertical =
            moved->axis == sf::Joystick::Axis::Y || moved->axis == sf::Joystick::Axis::PovY;
        // Other axes, such as triggers, move nothing, yet the event still counts as taken while
        // the screen is open.
        if (vertical || moved->axis == sf::Joystick::Axis::X ||
            moved->axis == sf::Joystick::Axis::PovX) {
            padAxis(vertical, moved->position);
        }
    } else if (!screen_.isOpen() || !event.is<sf::Event::JoystickButtonReleased>()) {
        return false;
    }
    return true;
}

#else

// The same decisions for SFML 2, whose events are a tagged union: `type` must be checked before
// the matching member is read.
bool SettingsDesk::handlePad(const sf::Event& event, const Game& game) {
    if (event.type == sf::Event::JoystickButtonPressed) {
        const unsigned buttonCount = sf::Joystick::getButtonCount(event.joystickButton.joystickId);
        if (!screen_.isOpen()) {
            if (game.started || event.joystickButton.button != backButton(buttonCount))
                return false;
            screen_.open();
            return true;
        }
        padButton(event.joystickButton.button, buttonCount);
        return true;
    }
    if (!screen_.isOpen()) return false;
    if (event.type == sf::Event::JoystickMoved) {
        const sf::Joystick::Axis axis = event.joystickMove.axis;
        const bool vertical = axis == sf::Joystick::Axis::Y || axis == sf::Joystick::Axis::PovY;
        if (vertical || axis == sf::Joystick::Axis::X || axis == sf::Joystick::Axis::PovX) {
            padAxis(vertical, event.joystickMove.position);
        }
        return true;
    }
    // A release does nothing here but is taken, so it does not go on to the game. Events that are
    // not the pad's are left to the caller.
    return event.type == sf::Event::JoystickButtonReleased;
}

#endif

void SettingsDesk::padButton(unsigned button, unsigned buttonCount) {
    if (button == kButtonA) {
        screen_.activate();
    } else if (button == kButtonB || button == backButton(buttonCount)) {
        screen_.back();
    }
    follow();
}

// SFML's stick reads negative upward; its d-pad is taken the same way.
void SettingsDesk::padAxis(bool vertical, float position) {
    // The stick and the d-pad share one remembered push per direction, so moving both the same way
    // steps once.
    int& was = vertical ? padPushY_ : padPushX_;
    const int push = pushOf(position, was);
    // A step needs a push that differs from the last one. Positions 60, 80, 20, 60 give pushes 1,
    // 1, 0, 1 and so two steps; a jump from 60 straight to -60 also steps, without passing the
    // centre.
    const bool pushed = push != 0 && push != was;
    was = push;
    if (!pushed) return;
    if (vertical) {
        screen_.moveChoice(push);
    } else {
        screen_.changeVolume(push);
    }
    follow();
}

void SettingsDesk::drawOver(DisplayList& list, unsigned width, unsigned height) const {
    if (screen_.isOpen()) drawSettingsScreen(screen_, width, height, list);
}

void SettingsDesk::follow() {
    // takeChanged() keeps input that altered nothing from rewriting the file.
    if (!screen_.takeChanged()) return;
    if (audio_) audio_->setVolumes(settings().musicVolume, settings().effectsVolume);
    std::string error;
    // The save stands first in the condition, so it is tried at each change even after a failure
    // has been reported; only the message is held back.
    if (!saveSettingsFile(path_, settings(), error) && !toldWriteFailed_) {
        // Once: the player goes on with the settings as set, kept or not.
        std::fprintf(stderr, "zelmur: the settings are not kept: %s\n", error.c_str());
        toldWriteFailed_ = true;
    }
}
