#include "platform/web/web_session.h"

#include <emscripten/eventloop.h>

#include <utility>

#include "platform/web/page_score.h"
#include "platform/web/page_sounds.h"
#include "view/frame.h"

namespace {

// The game's own coordinates; the page scales the canvas to the window.
constexpr unsigned kWidth = 800;
constexpr unsigned kHeight = 600;

// The game's pace: every duration is counted in frames.
constexpr double kPauseAfterFrameMs = 50;

}  // namespace

WebSession::WebSession(std::function<void(Game&)> beforeFrame)
    : beforeFrame_(std::move(beforeFrame)) {}

WebSession::~WebSession() {
    if (timer_ != 0) emscripten_clear_timeout(timer_);
}

bool WebSession::start(const char* canvasSelector, std::uint32_t seed) {
    if (!canvas_.create(canvasSelector, {kWidth, kHeight})) return false;
    game_.random.reseed(seed);
    game_.reset();
    playFrame();
    return true;
}

bool WebSession::pressKey(PageKey key) {
    const bool wasPaused = game_.paused;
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
        case PageKey::Pause:
            game_.pressPause();
            break;
    }
    follow(wasPaused);
    return true;
}

void WebSession::turnWheel(float notches) {
    if (const int steps = wheel_.take(notches)) game_.moveWheel(steps);
}

void WebSession::pressPointer(int x, int y) {
    const bool wasPaused = game_.paused;
    game_.pressMouseButton();
    // A finger has no position before it touches: the press itself steers.
    game_.movePointer(x, y, kWidth, kHeight);
    follow(wasPaused);
}

void WebSession::movePointer(int x, int y) { game_.movePointer(x, y, kWidth, kHeight); }

void WebSession::releasePointer() { game_.releaseMouseButton(); }

void WebSession::movePadAxis(unsigned pad, PadAxis axis, float position) {
    pads_.moveAxis(game_, pad, axis, position);
}

void WebSession::holdPadButton(unsigned pad, PadButton button, bool down) {
    const bool wasPaused = game_.paused;
    pads_.holdButton(game_, pad, button, down);
    follow(wasPaused);
}

void WebSession::losePad(unsigned pad) { pads_.disconnect(pad); }

void WebSession::setVisible(bool visible) {
    const bool wasPaused = game_.paused;
    visible_ = visible;
    if (!visible) game_.lookAway();
    follow(wasPaused);
}

void WebSession::loseContext() {
    const bool wasPaused = game_.paused;
    contextLost_ = true;
    canvas_.lose();
    game_.lookAway();
    follow(wasPaused);
}

bool WebSession::restoreContext() {
    if (!canvas_.restore()) return false;
    contextLost_ = false;
    if (game_.paused) showPaused();
    keepFramesGoing();
    return true;
}

void WebSession::resizePicture() {
    if (contextLost_ || !canvas_.resize()) return;
    // The new buffer is blank: the frame on show is drawn again at once
    // rather than at the next frame, and a paused game shows its picture.
    if (game_.paused) {
        showPaused();
    } else {
        canvas_.present(frame_);
    }
}

void WebSession::follow(bool wasPaused) {
    if (game_.paused && !wasPaused) showPaused();
    keepFramesGoing();
}

void WebSession::showPaused() {
    composePausedWord(kWidth, kHeight, pausedWord_);
    canvas_.presentAgain(frame_, pausedWord_);
}

void WebSession::keepFramesGoing() {
    const bool wanted = visible_ && !contextLost_ && !game_.paused;
    if (wanted && timer_ == 0) {
        timer_ = emscripten_set_timeout(playFrameOnTimer, kPauseAfterFrameMs, this);
    } else if (!wanted && timer_ != 0) {
        emscripten_clear_timeout(timer_);
        timer_ = 0;
    }
}

void WebSession::playFrameOnTimer(void* session) { static_cast<WebSession*>(session)->playFrame(); }

void WebSession::playFrame() {
    timer_ = 0;
    if (beforeFrame_) beforeFrame_(game_);
    const FrameEvents events = game_.update();
    playInPage(events.cues);
    if (events.gameOver) restartMusicInPage();
    // The page keeps the best score of play; the title's own round scores nothing.
    if (game_.started && game_.score != shownScore_) offerScoreToPage(game_.score);
    shownScore_ = game_.score;
    composeFrame(game_, game_.random, kWidth, kHeight, frame_);
    canvas_.present(frame_);
    game_.finishFrame();
    // Waiting after the frame's work, as the desktop sleeps, rather than on
    // the display's refresh: the pace stays the same on every screen.
    keepFramesGoing();
}
