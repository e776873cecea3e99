/*
 * Turns key names and pointer presses into changes of the settings, and works out where the
 * screen's parts lie. Input is ignored while the screen is closed. While it waits for a key, key
 * presses go to the chosen action and a pointer press only ends the wait. Changes gather in one
 * flag, which outlives closing until takeChanged collects it.
 */
#include "view/settings_screen.h"

#include <algorithm>

namespace {

using Row = SettingsScreen::Row;

constexpr long long kCell = 20;
// The block of rows is 24 cells wide: a label of 10, then the value.
constexpr long long kBlockCells = 24;
constexpr long long kBlockHeight = 420;

// Holds because the first five rows stand in the order of KeyAction, which also lets a key row be
// cast straight to its action.
bool isKeyRow(Row row) { return static_cast<int>(row) < static_cast<int>(kKeyActionCount); }
bool isVolumeRow(Row row) { return row == Row::Music || row == Row::Effects; }

}  // namespace

// An 800 by 600 picture gives left 160, top 90, rowTop 140, valueLeft 360, noteTop 420 and hintTop
// 460. The sizes are widened to signed before subtracting, so a picture smaller than the block
// gives 0 instead of wrapping round.
SettingsLayout settingsLayout(unsigned width, unsigned height) {
    const long long left = std::max(0LL, (static_cast<long long>(width) - kBlockCells * kCell) / 2);
    const long long top = std::max(0LL, (static_cast<long long>(height) - kBlockHeight) / 2);
    const long long rowTop = top + 50;
    const long long noteTop = rowTop + SettingsScreen::kRowCount * kSettingsRowStep + 10;
    return {top, rowTop, left, left + 10 * kCell, left + 10 * kCell, noteTop, noteTop + 40};
}

void SettingsScreen::open() {
    open_ = true;
    chosen_ = Row::Left;
    waiting_ = false;
    note_.clear();
}

void SettingsScreen::close() {
    open_ = false;
    waiting_ = false;
    note_.clear();
}

void SettingsScreen::pressKey(std::string_view name) {
    if (!open_) return;
    // Comes first so that the arrows, enter and space can themselves be given to an action.
    if (waiting_) {
        giveKey(name);
    } else if (name == "escape") {
        back();
    } else if (name == "up") {
        moveChoice(-1);
    } else if (name == "down") {
        moveChoice(1);
    } else if (name == "left") {
        changeVolume(-1);
    } else if (name == "right") {
        changeVolume(1);
    } else if (name == "enter" || name == "space") {
        activate();
    }
}

void SettingsScreen::moveChoice(int rows) {
    if (!open_ || waiting_) return;
    // The remainder of a negative number is negative, hence the second one: from row 0, -1 gives
    // -1, then 8, the last row.
    const int row = ((static_cast<int>(chosen_) + rows) % kRowCount + kRowCount) % kRowCount;
    chosen_ = static_cast<Row>(row);
    note_.clear();
}

void SettingsScreen::changeVolume(int steps) {
    if (!open_ || waiting_ || !isVolumeRow(chosen_)) return;
    const int now = chosen_ == Row::Music ? settings_.musicVolume : settings_.effectsVolume;
    setVolume(chosen_, now + steps * kVolumeStep);
}

void SettingsScreen::activate() {
    if (!open_ || waiting_) return;
    note_.clear();
    if (isKeyRow(chosen_)) {
        waiting_ = true;
        note_ = "press a key for " + std::string(actionName(static_cast<KeyAction>(chosen_)));
    } else if (chosen_ == Row::Defaults) {
        // Compared before the reset, since afterwards the two would always be equal.
        if (settings_ != PlayerSettings{}) changed_ = true;
        settings_ = PlayerSettings{};
        note_ = "back to defaults";
    } else if (chosen_ == Row::Done) {
        close();
    }
}

void SettingsScreen::back() {
    if (!open_) return;
    if (waiting_) {
        waiting_ = false;
        note_.clear();
        return;
    }
    close();
}

void SettingsScreen::press(long long x, long long y, unsigned width, unsigned height) {
    if (!open_) return;
    if (waiting_) {
        // A press is no key: it stops the wait.
        back();
        return;
    }
    const SettingsLayout layout = settingsLayout(width, height);
    // Checked before dividing, which rounds toward zero: a press just above the rows would
    // otherwise count as row 0.
    if (y < layout.rowTop || y >= layout.rowTop + kRowCount * kSettingsRowStep) return;
    const Row row = static_cast<Row>((y - layout.rowTop) / kSettingsRowStep);
    chosen_ = row;
    note_.clear();
    if (isVolumeRow(row)) {
        if (x < layout.barLeft || x > layout.barLeft + kSettingsBarWidth) return;
        // To the nearest step: a finger is no finer.
        const long long tenths =
            ((x - layout.barLeft) * 100 / kSettingsBarWidth + kVolumeStep / 2) / kVolumeStep;
        // A press 50 pixels along the bar is 25 per cent, which rounds to 3 steps, so 30.
        setVolume(row, static_cast<int>(tenths) * kVolumeStep);
        return;
    }
    activate();
}

bool SettingsScreen::takeChanged() {
    const bool changed = changed_;
    changed_ = false;
    return changed;
}

// A refused key leaves the wait on, so the player can try another at once.
void SettingsScreen::giveKey(std::string_view name) {
    if (name == "escape") {
        back();
        return;
    }
    const auto action = static_cast<KeyAction>(chosen_);
    if (!isKeyName(name)) {
        note_ = "that key cannot be given";
        return;
    }
    const std::string_view kept = keptFor(name);
    if (!kept.empty()) {
        note_ = "taken by " + std::string(kept);
        return;
    }
    const std::optional<KeyAction> holder = settings_.actionOf(name);
    if (holder && *holder != action) {
        note_ = "taken by " + std::string(actionName(*holder));
        return;
    }
    waiting_ = false;
    note_.clear();
    std::string& key = settings_.keys[static_cast<std::size_t>(action)];
    if (key == name) return;
    key = name;
    changed_ = true;
}

void SettingsScreen::setVolume(Row row, int volume) {
    volume = std::clamp(volume, 0, 100);
    int& setting = row == Row::Music ? settings_.musicVolume : settings_.effectsVolume;
    // A step up from 100 is clamped back to 100 and marks no change.
    if (setting == volume) return;
    setting = volume;
    changed_ = true;
}
