#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// The player's settings, the same on the desktop and in the page: the keys
// of play, the two volumes. They change no rule: a platform reads them to
// know which key is which and how loud to play.

// What a remappable key does.
enum class KeyAction { Left, Right, Start, Pause, Mute };
inline constexpr std::size_t kKeyActionCount = 5;

// The word for an action, as the file and the settings screen write it:
// "left", "right", "start", "pause", "mute".
[[nodiscard]] std::string_view actionName(KeyAction action);

// Keys have the same names on every platform: "a" to "z", "0" to "9",
// "left", "right", "up", "down", "space", "enter", "backspace", "tab",
// "home", "end", "insert", "delete", "pageup", "pagedown". Each platform
// turns its own key into one of them, or into none.
[[nodiscard]] bool isKeyName(std::string_view name);

// Why a key may not be given to an action, other than that another action
// has it: "settings" for S, which opens the settings, "fast" for F, which
// a replay watched takes; empty for a key that is free of them.
[[nodiscard]] std::string_view keptFor(std::string_view name);

struct PlayerSettings {
    // By KeyAction: the key's name.
    std::array<std::string, kKeyActionCount> keys{"left", "right", "space", "p", "m"};
    int musicVolume = 100;    // per cent
    int effectsVolume = 100;  // per cent, of the effects' own level

    [[nodiscard]] const std::string& key(KeyAction action) const {
        return keys[static_cast<std::size_t>(action)];
    }
    // The action a key has, if any.
    [[nodiscard]] std::optional<KeyAction> actionOf(std::string_view name) const;

    friend bool operator==(const PlayerSettings& a, const PlayerSettings& b) {
        return a.keys == b.keys && a.musicVolume == b.musicVolume &&
               a.effectsVolume == b.effectsVolume;
    }
    friend bool operator!=(const PlayerSettings& a, const PlayerSettings& b) { return !(a == b); }
};

// The settings' text, as the desktop's file and the page's storage keep it:
// a first line naming the form and its version, then one `name = value`
// line for each setting.
[[nodiscard]] std::string settingsText(const PlayerSettings& settings);

// A file or a stored text larger than this was never written by the game.
inline constexpr std::size_t kLargestSettingsText = 4096;

struct SettingsRead {
    PlayerSettings settings;  // the defaults where the text does not read
    std::string error;        // empty where it read; else why not, in a few words
};

// Reads a settings text. Every value is checked: a text that is not of
// this form or version, too large, with a name it does not know, a name
// twice, a key that is not a key, one key for two actions, or a volume
// outside 0 to 100, does not read. A setting that is missing keeps its
// default. Blank lines and lines that begin with '#' are passed over.
[[nodiscard]] SettingsRead readSettingsText(std::string_view text);
