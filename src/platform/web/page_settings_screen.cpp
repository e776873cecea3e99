#include "platform/web/page_settings_screen.h"

#include <emscripten/emscripten.h>

#include <string>
#include <string_view>
#include <vector>

#include "view/picture_fit.h"
#include "view/settings_draw.h"
#include "view/settings_model.h"
#include "view/settings_screen.h"

namespace {

// One screen for the page's life, as the page has one game at a time.
SettingsScreen screen;
// Where the page writes a text for the game to read: a key's name, a stored text.
std::vector<char> room;
std::string said;  // the last text handed to the page

std::string_view inRoom(int length) {
    if (length < 0 || static_cast<std::size_t>(length) > room.size()) return {};
    return {room.data(), static_cast<std::size_t>(length)};
}

}  // namespace

void drawPageSettings(DisplayList& list, unsigned width, unsigned height) {
    if (screen.isOpen()) drawSettingsScreen(screen, width, height, list);
}

extern "C" {

// Room for `size` bytes of text; null where no settings text is that large.
EMSCRIPTEN_KEEPALIVE char* zelmur_settings_room(int size) {
    if (size < 0 || static_cast<std::size_t>(size) > kLargestSettingsText + 1) return nullptr;
    room.assign(static_cast<std::size_t>(size) + 1, '\0');
    return room.data();
}

// Reads a stored text written into the room: the settings from now on, or
// the defaults where it does not read. Returns why not, or "" where it read.
EMSCRIPTEN_KEEPALIVE const char* zelmur_settings_read(int length) {
    SettingsRead read = readSettingsText(inRoom(length));
    screen = SettingsScreen(std::move(read.settings));
    said = read.error;
    return said.c_str();
}

// The settings' text, for the page to keep.
EMSCRIPTEN_KEEPALIVE const char* zelmur_settings_text() {
    said = settingsText(screen.settings());
    return said.c_str();
}

// The action (KeyAction) of the key named in the room, or -1 for none.
EMSCRIPTEN_KEEPALIVE int zelmur_settings_action_of(int length) {
    const std::optional<KeyAction> action = screen.settings().actionOf(inRoom(length));
    return action ? static_cast<int>(*action) : -1;
}

EMSCRIPTEN_KEEPALIVE int zelmur_settings_music() { return screen.settings().musicVolume; }
EMSCRIPTEN_KEEPALIVE int zelmur_settings_effects() { return screen.settings().effectsVolume; }

EMSCRIPTEN_KEEPALIVE void zelmur_settings_open() { screen.open(); }
EMSCRIPTEN_KEEPALIVE int zelmur_settings_is_open() { return screen.isOpen() ? 1 : 0; }

// A key named in the room ("escape" for Escape), to the screen.
EMSCRIPTEN_KEEPALIVE void zelmur_settings_key(int length) { screen.pressKey(inRoom(length)); }

// A press at a pixel of the game's 800 x 600 picture.
EMSCRIPTEN_KEEPALIVE void zelmur_settings_press(int x, int y) {
    screen.press(x, y, static_cast<unsigned>(kPictureSize.x),
                 static_cast<unsigned>(kPictureSize.y));
}

// What a pad asks: rows to move, a volume's steps, the row done, back.
EMSCRIPTEN_KEEPALIVE void zelmur_settings_move(int rows) { screen.moveChoice(rows); }
EMSCRIPTEN_KEEPALIVE void zelmur_settings_volume(int steps) { screen.changeVolume(steps); }
EMSCRIPTEN_KEEPALIVE void zelmur_settings_activate() { screen.activate(); }
EMSCRIPTEN_KEEPALIVE void zelmur_settings_back() { screen.back(); }

// Whether the settings changed since the page last asked.
EMSCRIPTEN_KEEPALIVE int zelmur_settings_take_changed() { return screen.takeChanged() ? 1 : 0; }

}  // extern "C"
