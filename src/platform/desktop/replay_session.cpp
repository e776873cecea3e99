#include "platform/desktop/replay_session.h"

#include <chrono>
#include <thread>

#include "platform/desktop/paused_wait.h"
#include "platform/desktop/sfml_compat.h"
#include "platform/desktop/window_setup.h"
#include "view/frame.h"
#include "view/replay_check.h"
#include "view/replay_label.h"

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
    ReplayRun run(replay, game_, startSize.x, startSize.y, frame_);
    audio_.startMusic();
    PausedWait pausedWait(nativeHandle(window_));
    std::uint64_t framesPlayed = 0;

    // Nothing moves while paused or once the replay is over; the sounds wait
    // where they are then, and while muted.
    const auto still = [&] { return controls_.paused() || run.over(); };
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
    if (still()) showHeld(controls_.paused());

    for (;;) {
        const bool wasStill = still();
        const bool uncovered = wasStill && pausedWait.sleep();
        if (!events_.handleEvents(window_, canvas_, controls_, game_)) break;
        const bool redraw = events_.takeRedraw() || uncovered;
        followSound();
        if (still()) {
            if (!wasStill || redraw) showHeld(controls_.paused() && !run.over());
            continue;
        }
        // Fast: several frames of rules in one frame's time, every one of
        // them drawn (the picture draws random numbers too) and heard, the
        // last one shown.
        const sf::Vector2u size = window_.getSize();
        for (int i = 0; i < controls_.framesPerTick() && run.feed(game_); ++i) {
            const FrameEvents events = game_.update();
            run.afterRules(game_, events);
            ++framesPlayed;
            audio_.play(events.cues);
            if (events.gameOver) audio_.startOver();
            composeFrame(game_, game_.random, size.x, size.y, frame_);
            drawReplayLabel(size.x, size.y, frame_);
            game_.finishFrame();
        }
        canvas_.present(frame_, window_);
        if (hooks_.frameShown) hooks_.frameShown(framesPlayed);
        // Over: the last picture stays and the sounds wait, as when paused.
        followSound();
        std::this_thread::sleep_for(kFrameTime);
    }

    audio_.stop();
    window_.close();
    return true;
}

void ReplaySession::showHeld(bool paused) {
    const sf::Vector2u size = window_.getSize();
    overlay_.clear();
    if (paused) composePausedWord(size.x, size.y, overlay_);
    canvas_.presentAgain(frame_, overlay_, window_);
}
