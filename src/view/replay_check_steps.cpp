/*
 * Plays a replay in slices, each resuming where the last one stopped, with its own replay, game
 * and picture.
 */
#include "view/replay_check_steps.h"

#include <utility>

#include "view/frame.h"

namespace {

// The size the picture is composed at: any size draws the same random numbers.
constexpr unsigned kWidth = 800;
constexpr unsigned kHeight = 600;

}  // namespace

// run_ is declared last, so the three members its constructor uses are built before it.
ReplayCheckSteps::ReplayCheckSteps(Replay replay)
    : replay_(std::move(replay)), run_(replay_, game_, kWidth, kHeight, picture_) {}

bool ReplayCheckSteps::advance(std::uint64_t frames, const ReplayFrameWatcher& watch) {
    for (std::uint64_t i = 0; i < frames && !over_; ++i) {
        if (!run_.feed(game_)) {
            over_ = true;
            break;
        }
        const FrameEvents events = game_.update();
        run_.afterRules(game_, events);
        // Needed even without a watcher: the picture's random numbers affect the next frame.
        composeFrame(game_, game_.random, kWidth, kHeight, picture_);
        if (watch) watch(game_, picture_, framesPlayed_);
        game_.finishFrame();
        ++framesPlayed_;
    }
    return over_;
}
