#include "platform/desktop/replay_session.h"

#include <chrono>
#include <thread>

#include "platform/desktop/paused_wait.h"
#include "platform/desktop/sfml_compat.h"
#include "platform/desktop/window_setup.h"
#include "view/frame.h"
#include "view/picture_fit.h"

namespace {

// The game's pace, as in play.
constexpr std::chrono::milliseconds kFrameTime{50};

// The picture is composed at its own size; the canvas fits it to the window.
constexpr auto kPictureWidth = static_cast<unsigned>(kPictureSize.x);
constexpr auto kPictureHeight = static_cast<unsigned>(kPictureSize.y);

}  // namespace

ReplaySession::ReplaySession() = default;

bool ReplaySession::run(const Replay& replay) {
    if (!openGameWindow(window_)) return false;
    canvas_.resize(window_.getSize().x, window_.getSize().y);
    if (fullScreen_) events_.enterFullScreen(window_);
    audio_.reload();
    // The watcher's volumes, as in play; watching changes no setting.
    settings_.begin(audio_);
    ReplayWatch watch(replay, game_, kPictureWidth, kPictureHeight, frame_);
    audio_.startMusic();
    PausedWait pausedWait(nativeHandle(window_));

    // Nothing moves while paused or once the replay is over; the sounds wait
    // where they are then, and while muted.
    const auto still = [&] { return watch.controls.paused() || watch.over(); };
    bool soundHeld = false;
    const auto followSound = [&] {
        const bool hold = still() || game_.muted;
        if (hold == soundHeld) return;
        soundHeld = hold;
        if (hold) {
            audio_.pause();
        } else {
            audio_.resume();
        }
    };
    if (still()) showHeld(watch, watch.controls.paused());

    for (;;) {
        const bool wasStill = still();
        const bool uncovered = wasStill && pausedWait.sleep();
        if (!events_.handleEvents(window_, canvas_, watch.controls, game_)) break;
        const bool redraw = events_.takeRedraw() || uncovered;
        followSound();
        if (still()) {
            if (!wasStill || redraw) showHeld(watch, watch.controls.paused() && !watch.over());
            continue;
        }
        const bool shown = playTick(watch);
        // Over: the last picture stays and the sounds wait, as when paused.
        followSound();
        // Unseen title frames go on at once, the window's events between.
        if (shown) std::this_thread::sleep_for(kFrameTime);
    }

    audio_.stop();
    window_.close();
    return true;
}

// Fast: several frames of rules in one frame's time, every one of them heard,
// the last one shown. The title's frames before its last second are played
// unseen: a tick of them shows nothing new.
bool ReplaySession::playTick(ReplayWatch& watch) {
    const int shown = watch.playTick(game_, kPictureWidth, kPictureHeight, frame_,
                                     [this](const FrameEvents& events) {
        audio_.play(events.cues);
        if (events.gameOver) audio_.startOver();
    });
    if (shown == 0 && !watch.over()) return false;
    canvas_.present(frame_, window_);
    // The end: the card of the game over the last picture, from now on.
    if (watch.over()) showHeld(watch, false);
    if (hooks_.frameShown) hooks_.frameShown(watch.framesPlayed());
    return true;
}

void ReplaySession::showHeld(const ReplayWatch& watch, bool paused) {
    overlay_.clear();
    if (paused) {
        composePausedWord(kPictureWidth, kPictureHeight, overlay_);
    } else if (watch.over()) {
        watch.composeEnd(game_, kPictureWidth, kPictureHeight, overlay_);
    }
    canvas_.presentAgain(frame_, overlay_, window_);
}
