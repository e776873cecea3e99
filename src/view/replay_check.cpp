/*
 * Plays a recorded game and judges whether it ends as recorded. For each frame the caller runs
 * feed, then the game's update, then afterRules: feed hands over the input, and afterRules folds
 * the new state into a running digest. A failure is remembered, so feed refuses from then on.
 */
#include "view/replay_check.h"

#include "core/replay_playback.h"
#include "view/frame.h"
#include "view/replay_check_steps.h"

namespace {

void startReplay(Game& game, const Replay& replay, unsigned width, unsigned height,
                 DisplayList& list) {
    beginReplay(game, replay);
    if (replay.start == ReplayStart::AtGameOver) {
        // The picture takes numbers from the game's generator: without it the first replayed frame
        // would start from another point in the sequence.
        composeFrame(game, game.random, width, height, list);
        game.finishFrame();
    }
}

}  // namespace

ReplayRun::ReplayRun(const Replay& replay, Game& game, unsigned width, unsigned height,
                     DisplayList& list)
    : replay_(replay), inputs_(replay.inputs) {
    startReplay(game, replay, width, height, list);
}

bool ReplayRun::feed(Game& game) {
    if (over()) return false;
    // Frames are still left here, since over() was false, yet the game has already ended.
    if (gameOver_) {
        check_.error = "the game ends before its replay does";
        failed_ = true;
        return false;
    }
    if (!applyFrameInput(game, inputs_.next(), check_.error)) {
        failed_ = true;
        return false;
    }
    return true;
}

void ReplayRun::afterRules(const Game& game, const FrameEvents& events) {
    chain_.add(stateDigest(game));
    ++check_.framesPlayed;
    if (events.gameOver) {
        gameOver_ = true;
        check_.finalScore = static_cast<std::uint32_t>(events.finalScore);
        check_.finalLevel = static_cast<std::uint32_t>(events.finalLevel);
    }
}

ReplayCheck ReplayRun::outcome(const Game& game) const {
    ReplayCheck check = check_;
    // A failed run keeps the error set by feed and stays unplayable; nothing is compared.
    if (failed_) return check;
    check.playable = true;
    if (!gameOver_) {
        // No game over supplied the final figures, so they are read from the game as it stands.
        check.finalScore = static_cast<std::uint32_t>(game.score);
        check.finalLevel = static_cast<std::uint32_t>(game.level);
    }
    // True when both the game and the recording reached a game over, or neither did.
    const bool endsAlike = gameOver_ == (replay_.end == ReplayEnd::GameOver);
    check.reachesDigest = check.framesPlayed == replay_.frameCount && endsAlike &&
                          chain_.value() == replay_.digest &&
                          check.finalScore == replay_.finalScore &&
                          check.finalLevel == replay_.finalLevel;
    if (!check.reachesDigest) {
        check.error = !endsAlike ? "the replay's game does not end as its replay says"
                                 : "the replay does not reach its own digest";
    }
    return check;
}

ReplayCheck checkReplay(const Replay& replay, const ReplayFrameWatcher& watch) {
    ReplayCheckSteps steps(replay);
    steps.advance(replay.frameCount, watch);
    return steps.outcome();
}
