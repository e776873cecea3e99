#include "platform/web/web_session.h"

#include <emscripten/eventloop.h>

#include "platform/web/page_sounds.h"
#include "view/frame.h"

#ifdef ZELMUR_PAGE_SCENE
// Only in a benchmark's build of the game (bench/web/).
#include "page_scene.h"
#endif

namespace {

// The game's own coordinates; the page scales the canvas to the window.
constexpr unsigned kWidth = 800;
constexpr unsigned kHeight = 600;

// The game's pace: every duration is counted in frames.
constexpr double kPauseAfterFrameMs = 50;

}  // namespace

WebSession::~WebSession() {
    if (timer_ != 0) emscripten_clear_timeout(timer_);
}

bool WebSession::start(const char* canvasSelector) {
    if (!canvas_.create(canvasSelector)) return false;
    game_.reset();
    playFrame();
    return true;
}

bool WebSession::pressKey(PageKey key) {
    switch (key) {
        case PageKey::Escape:
            return false;
        case PageKey::Left:
            game_.pressLeft();
            break;
        case PageKey::Right:
            game_.pressRight();
            break;
        case PageKey::Space:
            game_.pressSpace();
            break;
    }
    return true;
}

void WebSession::turnWheel(float notches) {
    if (const int steps = wheel_.take(notches)) game_.moveWheel(steps);
}

void WebSession::pressPointer(int x, int y) {
    game_.pressMouseButton();
    // A finger has no position before it touches: the press itself steers.
    game_.movePointer(x, y, kWidth, kHeight);
}

void WebSession::movePointer(int x, int y) { game_.movePointer(x, y, kWidth, kHeight); }

void WebSession::releasePointer() { game_.releaseMouseButton(); }

void WebSession::playFrameOnTimer(void* session) { static_cast<WebSession*>(session)->playFrame(); }

void WebSession::playFrame() {
    timer_ = 0;
#ifdef ZELMUR_PAGE_SCENE
    playPageScene(game_);
#endif
    const FrameEvents events = game_.update();
    playInPage(events.cues);
    if (events.gameOver) restartMusicInPage();
    composeFrame(game_, kWidth, kHeight, frame_);
    canvas_.present(frame_);
    game_.finishFrame();
    // Waiting after the frame's work, as the desktop sleeps, rather than on
    // the display's refresh: the pace stays the same on every screen.
    timer_ = emscripten_set_timeout(playFrameOnTimer, kPauseAfterFrameMs, this);
}
