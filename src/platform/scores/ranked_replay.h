#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "core/replay.h"
#include "view/replay_check.h"

// What a replay must be to be ranked, beside reaching its own digest.
struct RankingLimits {
    double fastestPace = kFramesPerSecond;  // frames a second since the seed was handed out
    std::chrono::milliseconds seedLife = std::chrono::hours(6);
    std::chrono::duration<double> longestPlay = std::chrono::seconds(60);
};

// The frames the time since a seed allows: the fastest pace, 5 % and two
// seconds more, for clocks that differ and the answer's way to the page.
[[nodiscard]] std::uint64_t framesAllowed(std::int64_t elapsedMs, double fastestPace);

// Why a replay cannot be a ranked game of the seed handed out at
// `handedOutMs`, checked before it is played; empty where it can.
[[nodiscard]] std::string whyNotRankable(const Replay& replay, std::uint32_t seed,
                                         std::int64_t handedOutMs, std::int64_t nowMs,
                                         const RankingLimits& limits);

// A replay played through headless, or as far as `deadline` let it.
struct ReplayPlayed {
    bool inTime = false;
    ReplayCheck check;
};
[[nodiscard]] ReplayPlayed playBefore(const Replay& replay,
                                      std::chrono::steady_clock::time_point deadline);
