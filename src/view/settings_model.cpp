/*
 * Turns the player's settings into a small text format and back. settingsText writes a version
 * line and then one `name = value` line for each setting; readSettingsText hands such a text to
 * readInto, which splits and checks the lines and passes each setting to readLine. Errors travel
 * as strings, an empty one meaning success, and the first one ends the reading. Both directions
 * share the same first line and action names, so a change to either also changes which saved texts
 * can be read.
 */
#include "view/settings_model.h"

#include <algorithm>

namespace {

constexpr std::string_view kFirstLine = "zelmur settings 1";
// In the order of KeyAction, whose value is the index here and in PlayerSettings::keys.
constexpr std::string_view kActionNames[kKeyActionCount] = {"left", "right", "start", "pause",
                                                            "mute"};
constexpr std::string_view kNamedKeys[] = {"left",   "right",     "up",     "down",    "space",
                                           "enter",  "backspace", "tab",    "home",    "end",
                                           "insert", "delete",    "pageup", "pagedown"};
constexpr std::size_t kLongestLine = 100;

// Explicit ranges, so capitals are refused and the locale plays no part.
bool isLetterOrDigit(std::string_view name) {
    if (name.size() != 1) return false;
    const char c = name[0];
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

std::string_view trimmed(std::string_view text) {
    // Only the view shrinks: the result points into the caller's text, and a text of blanks comes
    // out empty.
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

// A volume: one to three digits, 0 to 100.
std::optional<int> volumeOf(std::string_view value) {
    // Three digits at most keep the sum below 1000, far from overflow. "075" is read as 0, 7, 75
    // and accepted; "101" passes here and fails the last test.
    if (value.empty() || value.size() > 3) return std::nullopt;
    int volume = 0;
    for (const char c : value) {
        if (c < '0' || c > '9') return std::nullopt;
        volume = volume * 10 + (c - '0');
    }
    if (volume > 100) return std::nullopt;
    return volume;
}

std::string lineError(std::size_t line, const std::string& what) {
    return "line " + std::to_string(line) + ": " + what;
}

// Reads one `name = value` line into `settings`; `seen` marks the names
// read so far (the actions, then music and effects). Returns the error.
std::string readLine(std::string_view name, std::string_view value, PlayerSettings& settings,
                     std::array<bool, kKeyActionCount + 2>& seen) {
    // One past the last slot stands for a name not found.
    std::size_t index = seen.size();
    for (std::size_t i = 0; i < kKeyActionCount; ++i) {
        if (name == kActionNames[i]) index = i;
    }
    if (name == "music") index = kKeyActionCount;
    if (name == "effects") index = kKeyActionCount + 1;
    if (index == seen.size()) return "no setting is called '" + std::string(name) + "'";
    // Tested before the value, so a second line for a name is refused even if it repeats the
    // first.
    if (seen[index]) return std::string(name) + " is set twice";
    seen[index] = true;
    if (index < kKeyActionCount) {
        // A key must be a known name and not one keptFor reserves: "s" is a key name, yet no
        // action can have it.
        if (!isKeyName(value) || !keptFor(value).empty()) {
            return "'" + std::string(value) + "' is not a key " + std::string(name) + " can have";
        }
        settings.keys[index] = value;
        return "";
    }
    const std::optional<int> volume = volumeOf(value);
    if (!volume)
        return "the " + std::string(name) + " volume is 0 to 100, not '" + std::string(value) + "'";
    (index == kKeyActionCount ? settings.musicVolume : settings.effectsVolume) = *volume;
    return "";
}

std::string readInto(std::string_view text, PlayerSettings& settings) {
    if (text.size() > kLargestSettingsText) return "larger than a settings file can be";
    std::array<bool, kKeyActionCount + 2> seen{};
    bool versioned = false;
    std::size_t number = 0;
    while (!text.empty()) {
        ++number;
        // Without a newline find gives npos, and the minimum makes the rest of the text the line.
        const std::size_t end = std::min(text.find('\n'), text.size());
        std::string_view line = text.substr(0, end);
        // Takes the newline too, but never more than is left: "a\nb" loses two characters, then
        // one, and the loop ends.
        text.remove_prefix(std::min(end + 1, text.size()));
        // Lines ending in \r\n are accepted; this must come before the check below, which refuses
        // \r.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        for (const char c : line) {
            // Makes the ranges read the same whether char is signed or not. Comment lines are
            // checked as well.
            const auto byte = static_cast<unsigned char>(c);
            if ((byte < 0x20 && c != '\t') || byte > 0x7e) {
                return lineError(number, "not plain text");
            }
        }
        // Measured before trimming, so blanks at the ends count.
        if (line.size() > kLongestLine) return lineError(number, "too long");
        line = trimmed(line);
        // The version must be on the very first line; even a comment or an empty line ahead of it
        // is refused.
        if (!versioned) {
            if (line != kFirstLine) return "not a settings file of this game";
            versioned = true;
            continue;
        }
        if (line.empty() || line.front() == '#') continue;
        // The first '=' divides the line; a later one belongs to the value.
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) return lineError(number, "no '=' in it");
        const std::string error = readLine(trimmed(line.substr(0, equals)),
                                           trimmed(line.substr(equals + 1)), settings, seen);
        if (!error.empty()) return lineError(number, error);
    }
    // Reached only for a text of no characters, since a first line either sets versioned or
    // returns.
    if (!versioned) return "empty";
    // Compared after the last line, so two actions can swap keys in either order. A setting the
    // text leaves out keeps the value it had, and can clash here with one that was read.
    for (std::size_t i = 0; i < kKeyActionCount; ++i) {
        for (std::size_t j = i + 1; j < kKeyActionCount; ++j) {
            if (settings.keys[i] == settings.keys[j]) {
                return std::string(kActionNames[i]) + " and " + std::string(kActionNames[j]) +
                       " have the same key";
            }
        }
    }
    return "";
}

}  // namespace

std::string_view actionName(KeyAction action) {
    return kActionNames[static_cast<std::size_t>(action)];
}

bool isKeyName(std::string_view name) {
    return isLetterOrDigit(name) ||
           std::find(std::begin(kNamedKeys), std::end(kNamedKeys), name) != std::end(kNamedKeys);
}

std::string_view keptFor(std::string_view name) {
    if (name == "s") return "settings";
    if (name == "f") return "fast";
    return "";
}

// Gives the first action with this key, or none if no action has it.
std::optional<KeyAction> PlayerSettings::actionOf(std::string_view name) const {
    for (std::size_t i = 0; i < kKeyActionCount; ++i) {
        if (keys[i] == name) return static_cast<KeyAction>(i);
    }
    return std::nullopt;
}

std::string settingsText(const PlayerSettings& settings) {
    std::string text(kFirstLine);
    text += '\n';
    for (std::size_t i = 0; i < kKeyActionCount; ++i) {
        text += std::string(kActionNames[i]) + " = " + settings.keys[i] + '\n';
    }
    text += "music = " + std::to_string(settings.musicVolume) + '\n';
    text += "effects = " + std::to_string(settings.effectsVolume) + '\n';
    return text;
}

SettingsRead readSettingsText(std::string_view text) {
    SettingsRead read;
    read.error = readInto(text, read.settings);
    // Lines before the error may already have been stored, so the settings go back to the defaults
    // as a whole.
    if (!read.error.empty()) read.settings = PlayerSettings{};
    return read;
}
