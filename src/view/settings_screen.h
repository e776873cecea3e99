#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "view/settings_model.h"

// The settings screen's state, apart from its picture: which row is chosen,
// whether it waits for a key to give an action, and what it last said. It
// knows no rule of the game and never touches a game: the platform opens
// it from the title, hands it the player's input while it is open, and
// asks after each input whether the settings changed (to keep them and to
// play at the new volumes).
//
// Keys come by the names of settings_model.h, and "escape". Up and down
// choose a row; left and right change a volume by a tenth; enter or space
// changes the chosen row (waits for a key, goes back to the defaults, or
// closes); escape closes, or stops waiting for a key.
class SettingsScreen {
  public:
    enum class Row { Left, Right, Start, Pause, Mute, Music, Effects, Defaults, Done };
    static constexpr int kRowCount = 9;
    static constexpr int kVolumeStep = 10;

    explicit SettingsScreen(PlayerSettings settings = {}) : settings_(std::move(settings)) {}

    // Opens on its first row, saying nothing yet.
    void open();
    void close();
    [[nodiscard]] bool isOpen() const { return open_; }

    void pressKey(std::string_view name);
    // What a pad, or keys, ask of it.
    void moveChoice(int rows);
    void changeVolume(int steps);
    void activate();
    void back();
    // A press of a pointer (a click, a touch) at a pixel of a picture of
    // this size: the row under it is chosen and changed; on a volume's bar,
    // the volume is set where it was pressed.
    void press(long long x, long long y, unsigned width, unsigned height);

    [[nodiscard]] const PlayerSettings& settings() const { return settings_; }
    [[nodiscard]] Row chosen() const { return chosen_; }
    [[nodiscard]] bool waitingForKey() const { return waiting_; }
    // One short line: what the screen waits for, or why a key was refused.
    [[nodiscard]] const std::string& note() const { return note_; }
    // Whether the settings changed since the last call.
    [[nodiscard]] bool takeChanged();

  private:
    void giveKey(std::string_view name);
    void setVolume(Row row, int volume);

    PlayerSettings settings_;
    Row chosen_ = Row::Left;
    bool open_ = false;
    bool waiting_ = false;
    bool changed_ = false;
    std::string note_;
};

// Where the screen's parts are in a picture of the given size, shared by its
// drawing and its pointer: rows of kSettingsRowStep pixels from rowTop, the
// labels from left, the values from valueLeft, a volume's bar from barLeft
// for kSettingsBarWidth pixels.
struct SettingsLayout {
    long long titleTop;
    long long rowTop;
    long long left;
    long long valueLeft;
    long long barLeft;
    long long noteTop;
    long long hintTop;
};
inline constexpr long long kSettingsRowStep = 30;
inline constexpr long long kSettingsBarWidth = 200;
inline constexpr long long kSettingsBarHeight = 16;
[[nodiscard]] SettingsLayout settingsLayout(unsigned width, unsigned height);
