#include "platform/scores/ranked_replay.h"

#include <cmath>

#include "view/replay_check_steps.h"

namespace {

// Frames played between two looks at the clock: about a tenth of a second.
constexpr std::uint64_t kFramesPerSlice = 2000;

std::string count(std::uint64_t n) { return std::to_string(n); }

}  // namespace

std::uint64_t framesAllowed(std::int64_t elapsedMs, double fastestPace) {
    if (elapsedMs < 0) elapsedMs = 0;
    const double seconds = static_cast<double>(elapsedMs) / 1000.0;
    // At 60 frames a second, 10000 ms give (10 * 1.05 + 2) * 60 = 750 frames; no time at all still
    // gives 120.
    return static_cast<std::uint64_t>(std::floor((seconds * 1.05 + 2.0) * fastestPace));
}

std::string whyNotRankable(const Replay& replay, std::uint32_t seed, std::int64_t handedOutMs,
                           std::int64_t nowMs, const RankingLimits& limits) {
    if (replay.seed != seed || replay.start != ReplayStart::AtLaunch || replay.drawnBefore != 0) {
        return "the replay does not start from the seed handed out for this game";
    }
    if (replay.end != ReplayEnd::GameOver) return "only a game played to its game over is ranked";
    // The board's best games: one that never scored is none of them, and a
    // game that claims no point is refused before it costs a play.
    if (replay.finalScore == 0) return "a game with no point is not a best game: it is not ranked";
    const std::int64_t elapsedMs = nowMs - handedOutMs;
    if (elapsedMs > limits.seedLife.count()) {
        return "the game ended more than " + count(limits.seedLife.count() / 3600000) +
               " hours after its seed was handed out";
    }
    const std::uint64_t allowed = framesAllowed(elapsedMs, limits.fastestPace);
    if (replay.frameCount > allowed) {
        return "the replay holds " + count(replay.frameCount) + " frames, more than the " +
               count(allowed) + " that the time since its seed allows";
    }
    return {};
}

ReplayPlayed playBefore(const Replay& replay, std::chrono::steady_clock::time_point deadline) {
    ReplayCheckSteps steps(replay);
    ReplayPlayed played;
    // The clock is read only after a slice that leaves frames to play, so the deadline can be
    // overrun by one slice, and a replay that ends within that slice still counts as in time.
    while (!steps.advance(kFramesPerSlice)) {
        if (std::chrono::steady_clock::now() >= deadline) {
            played.check = steps.outcome();
            return played;
        }
    }
    played.inTime = true;
    played.check = steps.outcome();
    return played;
}
