#include "platform/desktop/replay_session.h"

#include <chrono>
#include <thread>

#include "platform/desktop/paused_wait.h"
#include "platform/desktop/sfml_compat.h"
#include "platform/desktop/window_setup.h"
#include "view/frame.h"

namespace {

// The game's pace, as in play.
constexpr std::chrono::milliseconds kFrameTime{50};

}  // namespace

ReplaySession::ReplaySession() = default;

bool ReplaySession::run(const Replay& replay) {
    if (!openGameWindow(window_)) return false;
    canvas_.resize(window_.getSize().x, window_.getSize().y);
    audio_.reload();
    const sf::Vector2u startSize = window_.getSize();
    ReplayWatch watch(replay, game_, startSize.x, startSize.y, frame_);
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
    if (still()) showHeld(watch.controls.paused());

    for (;;) {
        const bool wasStill = still();
        const bool uncovered = wasStill && pausedWait.sleep();
        if (!events_.handleEvents(window_, canvas_, watch.controls, game_)) break;
        const bool redraw = events_.takeRedraw() || uncovered;
        followSound();
        if (still()) {
            if (!wasStill || redraw) showHeld(watch.controls.paused() && !watch.over());
            continue;
        }
        playTick(watch);
        // Over: the last picture stays and the sounds wait, as when paused.
        followSound();
        std::this_thread::sleep_for(kFrameTime);
    }

    audio_.stop();
    window_.close();
    return true;
}

// Fast: several frames of rules in one frame's time, every one of them heard,
// the last one shown.
void ReplaySession::playTick(ReplayWatch& watch) {
    const sf::Vector2u size = window_.getSize();
    watch.playTick(game_, size.x, size.y, frame_, [this](const FrameEvents& events) {
        audio_.play(events.cues);
        if (events.gameOver) audio_.startOver();
    });
    canvas_.present(frame_, window_);
    if (hooks_.frameShown) hooks_.frameShown(watch.framesPlayed());
}

void ReplaySession::showHeld(bool paused) {
    const sf::Vector2u size = window_.getSize();
    overlay_.clear();
    if (paused) composePausedWord(size.x, size.y, overlay_);
    canvas_.presentAgain(frame_, overlay_, window_);
}
