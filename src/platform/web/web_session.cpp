#include "platform/web/web_session.h"

#include <emscripten/eventloop.h>

#include <utility>

#include "platform/web/page_frames.h"
#include "platform/web/page_replays.h"
#include "platform/web/page_score.h"
#include "platform/web/page_settings_screen.h"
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

bool WebSession::start(const char* canvasSelector, std::uint32_t seed,
                       const std::optional<EndedGame>& watched, std::optional<HeldEnd> held) {
    if (!canvas_.create(canvasSelector, {kWidth, kHeight})) return false;
    if (watched) card_.show(*watched);
    held_ = std::move(held);
    recorder_.launch(game_, seed);
    playFrame();
    return true;
}

bool WebSession::startOverFrom(std::uint32_t seed) {
    if (watched_ || game_.started) return false;
    recorder_.launch(game_, seed);
    return true;
}

bool WebSession::watch(const char* canvasSelector, const Replay& replay) {
    if (!canvas_.create(canvasSelector, {kWidth, kHeight})) return false;
    watched_ = std::make_unique<Watched>(replay);
    watched_->watch.emplace(watched_->replay, game_, kWidth, kHeight, frame_);
    playFrame();
    return true;
}

bool WebSession::pressKey(PageKey key) {
    if (watched_) return pressWatchingKey(key);
    if (held_) {
        // The keys that leave a replay watched leave its end; none plays.
        if (key == PageKey::Space || key == PageKey::Escape) leaveHeldEnd();
        return true;
    }
    const bool wasPaused = game_.paused;
    switch (key) {
        case PageKey::Escape:
            // A game that never left the title has nothing worth keeping.
            if (game_.started) offerReplayToPage(recorder_.quit(game_));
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
        case PageKey::Fast:
            break;  // a watcher's key
    }
    follow(wasPaused);
    return true;
}

bool WebSession::pressWatchingKey(PageKey key) {
    const bool wasPaused = watched_->watch->controls.paused();
    switch (key) {
        case PageKey::Escape:
            return false;
        case PageKey::Pause:
            watched_->watch->controls.togglePause();
            break;
        case PageKey::Fast:
            watched_->watch->controls.toggleFast();
            break;
        default:
            break;  // a replay is not steered
    }
    follow(wasPaused);
    return true;
}

void WebSession::turnWheel(float notches) {
    if (watched_ || held_) return;
    if (const int steps = wheel_.take(notches)) game_.moveWheel(steps);
}

void WebSession::pressPointer(int x, int y) {
    if (watched_) {
        // A tap is a touch screen's P.
        (void)pressWatchingKey(PageKey::Pause);
        return;
    }
    if (held_) {
        leaveHeldEnd();
        return;
    }
    const bool wasPaused = game_.paused;
    game_.pressMouseButton();
    // A finger has no position before it touches: the press itself steers.
    game_.movePointer(x, y, kWidth, kHeight);
    follow(wasPaused);
}

void WebSession::movePointer(int x, int y) {
    if (!watched_ && !held_) game_.movePointer(x, y, kWidth, kHeight);
}

void WebSession::releasePointer() {
    if (!watched_) game_.releaseMouseButton();
}

void WebSession::movePadAxis(unsigned pad, PadAxis axis, float position) {
    if (!watched_ && !held_) pads_.moveAxis(game_, pad, axis, position);
}

void WebSession::holdPadButton(unsigned pad, PadButton button, bool down) {
    if (watched_) return;
    if (held_) {
        if (down) leaveHeldEnd();
        return;
    }
    const bool wasPaused = game_.paused;
    pads_.holdButton(game_, pad, button, down);
    follow(wasPaused);
}

void WebSession::losePad(unsigned pad) { pads_.disconnect(pad); }

void WebSession::setVisible(bool visible) {
    const bool wasPaused = showsPaused();
    visible_ = visible;
    if (!visible) lookAway();
    follow(wasPaused);
}

void WebSession::loseContext() {
    const bool wasPaused = showsPaused();
    contextLost_ = true;
    canvas_.lose();
    lookAway();
    follow(wasPaused);
}

void WebSession::lookAway() {
    if (!watched_) {
        game_.lookAway();
    } else if (!watched_->watch->controls.paused() && !watched_->watch->over()) {
        // The watcher's pause: the rules never hear of it.
        watched_->watch->controls.togglePause();
    }
}

bool WebSession::restoreContext() {
    if (!canvas_.restore()) return false;
    contextLost_ = false;
    if (showsPaused()) {
        showPaused();
    } else if (watched_ && watched_->watch->over()) {
        showFrameAgain();
    }
    keepFramesGoing();
    return true;
}

void WebSession::resizePicture() {
    if (contextLost_ || !canvas_.resize()) return;
    // The new buffer is blank: the frame on show is drawn again at once
    // rather than at the next frame, and a paused game shows its picture.
    if (showsPaused()) {
        showPaused();
    } else {
        showFrameAgain();
    }
}

void WebSession::offerGameSoFar() {
    if (!watched_ && game_.started) offerReplayToPage(recorder_.quit(game_));
}

PlayState WebSession::state() const {
    if (showsPaused()) return PlayState::Paused;
    if (watched_) return PlayState::Watching;
    return game_.started ? PlayState::Playing : PlayState::Title;
}

std::optional<EndedGame> WebSession::watchedEnd() const {
    return watched_ ? watched_->watch->endedGame(game_) : std::nullopt;
}

std::optional<HeldEnd> WebSession::heldEnd() const {
    if (!watched_ || !watched_->watch->over()) return std::nullopt;
    HeldEnd end{frame_, {}};
    watched_->watch->composeEnd(game_, kWidth, kHeight, end.over);
    return end;
}

void WebSession::leaveHeldEnd() {
    held_.reset();
    showTitleFrame();
}

std::uint64_t WebSession::framesWatched() const {
    return watched_ ? watched_->watch->framesPlayed() : 0;
}

bool WebSession::showsPaused() const {
    return watched_ ? watched_->watch->controls.paused() : game_.paused;
}

void WebSession::follow(bool wasPaused) {
    if (showsPaused() && !wasPaused) showPaused();
    keepFramesGoing();
}

void WebSession::showPaused() {
    composePausedWord(kWidth, kHeight, overlay_);
    canvas_.presentAgain(frame_, overlay_);
}

void WebSession::showFrameAgain() {
    if (watched_ && watched_->watch->over()) {
        watched_->watch->composeEnd(game_, kWidth, kHeight, overlay_);
        canvas_.presentAgain(frame_, overlay_);
    } else {
        showTitleFrame();
    }
}

void WebSession::showTitleFrame() {
    if (!held_) {
        canvas_.present(frame_);
        return;
    }
    // The settings, opened meanwhile, over the held end (into the overlay's
    // buffer, which keeps its memory from frame to frame).
    overlay_ = held_->over;
    drawPageSettings(overlay_, kWidth, kHeight);
    canvas_.presentAgain(held_->picture, overlay_);
}

void WebSession::keepFramesGoing(bool afterFrame) {
    const bool over = watched_ && watched_->watch->over();
    const bool wanted = visible_ && !contextLost_ && !showsPaused() && !over;
    if (wanted && timer_ == 0) {
        timer_ = emscripten_set_timeout(playFrameOnTimer, kPauseAfterFrameMs, this);
        timerAfterFrame_ = afterFrame;
    } else if (!wanted && timer_ != 0) {
        emscripten_clear_timeout(timer_);
        timer_ = 0;
    }
}

void WebSession::playFrameOnTimer(void* session) { static_cast<WebSession*>(session)->playFrame(); }

void WebSession::playFrame() {
    timer_ = 0;
    const bool continues = timerAfterFrame_;
    timerAfterFrame_ = false;
    if (watched_) {
        playWatchedFrames();
    } else {
        playGameFrame();
    }
    // The page measures its pace from here: the title, cheap to draw, is left out.
    tellPageFrameShown(watched_ != nullptr || game_.started, continues);
    // Waiting after the frame's work, as the desktop sleeps, rather than on
    // the display's refresh: the pace stays the same on every screen.
    keepFramesGoing(true);
}

void WebSession::playGameFrame() {
    if (beforeFrame_) beforeFrame_(game_);
    // Play raises the page's best as the score climbs: the best to pass is
    // the one before the game began.
    if (!game_.started) bestBefore_ = pageBestScore();
    recorder_.beforeRules(game_);
    const FrameEvents events = game_.update();
    const std::optional<Replay> ended = recorder_.afterRules(game_, events);
    playInPage(events.cues);
    if (events.gameOver) restartMusicInPage();
    // The page keeps the best score of play; the title's own round scores nothing.
    if (game_.started && game_.score != shownScore_) offerScoreToPage(game_.score);
    shownScore_ = game_.score;
    if (ended) offerReplayToPage(*ended);
    card_.follow(game_, events, events.finalScore > 0 && events.finalScore > bestBefore_);
    composeFrame(game_, game_.random, kWidth, kHeight, card_, frame_, titleWords_);
    drawPageSettings(frame_, kWidth, kHeight);
    showTitleFrame();
    game_.finishFrame();
}

void WebSession::playWatchedFrames() {
    ReplayWatch& watch = *watched_->watch;
    // A replay's game over is its last frame: the page then goes back to
    // its title, whose launch starts the music afresh.
    // The title's frames before its last second are played unseen.
    const int shown = watch.playTick(game_, kWidth, kHeight, frame_,
                                     [](const FrameEvents& events) { playInPage(events.cues); });
    if (shown == 0 && !watch.over()) return;
    canvas_.present(frame_);
    // The end: the card of the game over its last picture.
    if (watch.over()) showFrameAgain();
    tellPageReplayProgress(framesWatched());
    if (watch.over()) tellPageReplayWatched(watch.outcome(game_));
}
