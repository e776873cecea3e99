#pragma once

#include <SFML/Window/Event.hpp>
#include <string>

#include "core/game.h"
#include "view/display_list.h"
#include "view/settings_screen.h"

class Audio;

// The player's settings on the desktop: read at the start from where the
// desktop keeps them, the settings screen that S or a pad's Back (Select)
// opens from the title, the keys of play by the player's choice, the
// volumes, and the file written whenever the player changes something.
// While the screen is open every key, press and pad event is its own, and
// none reaches the game, whose title plays on under it.
class SettingsDesk {
  public:
    // Reads the settings (a file that does not read is named in one line on
    // stderr, and the defaults are used) and plays `audio` at their volumes.
    void begin(Audio& audio);

    // A key: the screen's while it is open; else S on the title opens it,
    // Escape quits (returns false) and the player's keys play.
    [[nodiscard]] bool pressKey(Game& game, sf::Keyboard::Key key);
    // A mouse button pressed at a pixel of a picture of this size: returns
    // whether the screen took it.
    [[nodiscard]] bool pressPointer(long long x, long long y, unsigned width, unsigned height);
    // A pad's event: returns whether the screen took it (every one while it
    // is open, and Back on the title, which opens it).
    [[nodiscard]] bool handlePad(const sf::Event& event, const Game& game);

    [[nodiscard]] bool isOpen() const { return screen_.isOpen(); }
    // The screen over a frame's picture, while it is open.
    void drawOver(DisplayList& list, unsigned width, unsigned height) const;
    [[nodiscard]] const PlayerSettings& settings() const { return screen_.settings(); }

  private:
    void padButton(unsigned button, unsigned buttonCount);
    void padAxis(bool vertical, float position);
    // After each input to the screen: a change is kept and heard at once.
    void follow();

    SettingsScreen screen_;
    std::string path_;
    Audio* audio_ = nullptr;
    bool toldWriteFailed_ = false;
    // The pad's last push on each axis, -1, 0 or 1, so that one push steps once.
    int padPushX_ = 0;
    int padPushY_ = 0;
};
