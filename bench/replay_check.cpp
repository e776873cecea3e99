// How fast a replay is checked: ten minutes of play (12,000 frames), recorded
// from a scripted player who catches well and so reaches late levels, played
// again headless with every frame's picture composed as in play. A checker
// must play a game at least 500 times as fast as it was played: the ten
// minutes in under 1.2 s on one core.

#include <benchmark/benchmark.h>

#include <optional>

#include "core/replay.h"
#include "support/scripted_games.h"
#include "view/replay_check.h"

namespace {

constexpr std::uint64_t kTenMinutes = 10 * 60 * kFramesPerSecond;

// Recorded once, outside the timing: the player follows every shot on the
// keys and never gives up, and quits at the ten minutes' end.
const std::optional<Replay>& tenMinuteReplay() {
    static const std::optional<Replay> recorded = [] {
        const ScriptedGame script{1766016000u, Steering::Keys, 30, 1000000, kTenMinutes, 0};
        std::optional<Replay> last;
        playScripted(script, {}, [&](const Replay& ended) { last = ended; });
        // A game over before the end would leave a shorter game to time.
        if (!last || last->frameCount != kTenMinutes) return std::optional<Replay>{};
        return last;
    }();
    return recorded;
}

void BM_CheckTenMinuteReplay(benchmark::State& state) {
    const std::optional<Replay>& replay = tenMinuteReplay();
    if (!replay) {
        state.SkipWithError("the scripted player did not play ten minutes in one game");
        return;
    }
    ReplayCheck check;
    for (auto _ : state) {
        check = checkReplay(*replay);
        benchmark::DoNotOptimize(check);
    }
    if (!check.reachesDigest) {
        state.SkipWithError(("the replay did not reach its digest: " + check.error).c_str());
        return;
    }
    state.counters["frames"] = static_cast<double>(check.framesPlayed);
    state.counters["level"] = static_cast<double>(check.finalLevel);
}
BENCHMARK(BM_CheckTenMinuteReplay)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
