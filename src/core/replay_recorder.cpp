/*
 * Turns a running game into replays by comparing the lane and the started flag before each frame's
 * rules with what the last frame left. Once recording has begun, beforeRules and afterRules must
 * alternate: the first writes the frame's input, the second adds the resulting state to the
 * digest. A game over closes one replay and opens the next under the same session seed.
 */
#include "core/replay_recorder.h"

#include <utility>

#include "core/game_version.h"

void ReplayRecorder::begin(const Game& game, std::uint32_t seed) {
    seed_ = seed;
    startGame(game, ReplayStart::AtLaunch);
}

void ReplayRecorder::launch(Game& game, std::uint32_t seed) {
    game.random.reseed(seed);
    game.reset();
    begin(game, seed);
}

void ReplayRecorder::startGame(const Game& game, ReplayStart start) {
    writer_.reset();
    replay_ = Replay{};
    replay_.gameVersion = kGameVersion;
    replay_.seed = seed_;
    // Game::reset stores this count, so the game must have been reset before its recording starts.
    replay_.drawnBefore = game.drawnBeforeReset;
    replay_.start = start;
    writer_.emplace(replay_);
    chain_ = Digest{};
    lastStarted_ = game.started;
    lastLane_ = game.playerLane;
}

void ReplayRecorder::beforeRules(const Game& game) {
    FrameInput input;
    input.start = game.started && !lastStarted_;
    // On the title the rules turn the lane themselves; only play is steered.
    if (game.started && game.playerLane != lastLane_) input.lane = game.playerLane;
    writer_->add(input);
}

std::optional<Replay> ReplayRecorder::afterRules(const Game& game, const FrameEvents& events) {
    chain_.add(stateDigest(game));
    // Taken after the rules, so that a lane the title turned is not recorded as the player's move.
    lastStarted_ = game.started;
    lastLane_ = game.playerLane;
    if (!events.gameOver) return std::nullopt;
    // finish must run before startGame, which clears the replay and the digest.
    Replay ended = finish(ReplayEnd::GameOver, events.finalScore, events.finalLevel);
    startGame(game, ReplayStart::AtGameOver);
    return ended;
}

Replay ReplayRecorder::quit(const Game& game) const {
    return finish(ReplayEnd::Quit, game.score, game.level);
}

Replay ReplayRecorder::finish(ReplayEnd end, int score, int level) const {
    Replay done = replay_;
    writer_->flushInto(done);
    done.end = end;
    done.finalScore = static_cast<std::uint32_t>(score);
    done.finalLevel = static_cast<std::uint32_t>(level);
    done.digest = chain_.value();
    return done;
}
