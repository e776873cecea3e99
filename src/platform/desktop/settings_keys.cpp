/*
 * Turns an SFML key code into the name the settings use. Letters and digits are found by their
 * distance from A and Num0, other keys by a search of a small table. The views returned point into
 * string constants, so they stay valid for the whole run.
 */
#include "platform/desktop/settings_keys.h"

namespace {

using Key = sf::Keyboard::Key;

struct NamedKey {
    Key key;
    std::string_view name;
};

// SFML 2 and 3 number the letters and the digits in order, from A and Num0.
constexpr NamedKey kNamedKeys[] = {
    {Key::Left, "left"},
    {Key::Right, "right"},
    {Key::Up, "up"},
    {Key::Down, "down"},
    {Key::Space, "space"},
    {Key::Enter, "enter"},
    {Key::Backspace, "backspace"},
    {Key::Tab, "tab"},
    {Key::Home, "home"},
    {Key::End, "end"},
    {Key::Insert, "insert"},
    {Key::Delete, "delete"},
    {Key::PageUp, "pageup"},
    {Key::PageDown, "pagedown"},
    {Key::Escape, "escape"},
};

constexpr std::string_view kLetters = "abcdefghijklmnopqrstuvwxyz";
constexpr std::string_view kDigits = "0123456789";

}  // namespace

std::string_view keyNameOf(sf::Keyboard::Key key) {
    const int code = static_cast<int>(key);
    const int fromA = code - static_cast<int>(Key::A);
    if (fromA >= 0 && fromA < 26) return kLetters.substr(static_cast<std::size_t>(fromA), 1);
    // Num7 lies 33 after A, outside the letters, but 7 after Num0, which gives "7". Unknown is -1
    // and misses both ranges.
    const int fromZero = code - static_cast<int>(Key::Num0);
    if (fromZero >= 0 && fromZero < 10)
        return kDigits.substr(static_cast<std::size_t>(fromZero), 1);
    for (const NamedKey& named : kNamedKeys) {
        if (named.key == key) return named.name;
    }
    return "";
}
