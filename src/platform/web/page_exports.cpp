// What the page's script calls: one game at a time, launched at load and
// again after Escape.

#include <emscripten/emscripten.h>

#include <cstdint>
#include <ctime>
#include <memory>

#include "platform/web/web_session.h"

namespace {

std::unique_ptr<WebSession> session;

}  // namespace

extern "C" {

// Starts a new game, as the desktop's launch does: a fresh state, a fresh
// picture and a fresh seed. Returns 0 where the page has no WebGL.
EMSCRIPTEN_KEEPALIVE int zelmur_launch() {
    session.reset();
    auto fresh = newPageSession();
    if (!fresh->start("#game", static_cast<std::uint32_t>(std::time(nullptr)))) return 0;
    session = std::move(fresh);
    return 1;
}

// Returns 0 once the key has ended the game: there is no process to end in a
// page, so the frames stop and the page says so.
EMSCRIPTEN_KEEPALIVE int zelmur_press_key(int key) {
    if (!session) return 0;
    if (session->pressKey(static_cast<PageKey>(key))) return 1;
    session.reset();
    return 0;
}

EMSCRIPTEN_KEEPALIVE void zelmur_turn_wheel(float notches) {
    if (session) session->turnWheel(notches);
}

EMSCRIPTEN_KEEPALIVE void zelmur_press_pointer(int x, int y) {
    if (session) session->pressPointer(x, y);
}

EMSCRIPTEN_KEEPALIVE void zelmur_move_pointer(int x, int y) {
    if (session) session->movePointer(x, y);
}

EMSCRIPTEN_KEEPALIVE void zelmur_release_pointer() {
    if (session) session->releasePointer();
}

// A PlayState; the title where no game runs.
EMSCRIPTEN_KEEPALIVE int zelmur_state() {
    return static_cast<int>(session ? session->state() : PlayState::Title);
}

EMSCRIPTEN_KEEPALIVE void zelmur_set_visible(int visible) {
    if (session) session->setVisible(visible != 0);
}

EMSCRIPTEN_KEEPALIVE void zelmur_lose_context() {
    if (session) session->loseContext();
}

// Returns 0 where the picture could not be made again.
EMSCRIPTEN_KEEPALIVE int zelmur_restore_context() {
    return session && session->restoreContext() ? 1 : 0;
}

// A pad's axis: 0 the stick, 1 the d-pad, from -100 (left) to 100 (right).
EMSCRIPTEN_KEEPALIVE void zelmur_pad_axis(int pad, int axis, float position) {
    if (!session) return;
    session->movePadAxis(static_cast<unsigned>(pad), axis == 0 ? PadAxis::Stick : PadAxis::Dpad,
                         position);
}

// A pad's button: 0 A, 1 Start.
EMSCRIPTEN_KEEPALIVE void zelmur_pad_button(int pad, int button, int down) {
    if (!session) return;
    session->holdPadButton(static_cast<unsigned>(pad),
                           button == 0 ? PadButton::A : PadButton::Start, down != 0);
}

EMSCRIPTEN_KEEPALIVE void zelmur_lose_pad(int pad) {
    if (session) session->losePad(static_cast<unsigned>(pad));
}

EMSCRIPTEN_KEEPALIVE void zelmur_set_muted(int muted) {
    if (session) session->setMuted(muted != 0);
}

EMSCRIPTEN_KEEPALIVE void zelmur_resize_picture() {
    if (session) session->resizePicture();
}

}  // extern "C"
