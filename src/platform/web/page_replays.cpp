#include "platform/web/page_replays.h"

#include <emscripten/emscripten.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/replay_format.h"

// The page gives its keeper of replays to the module as `replays`; a page
// without one (a test page that only draws) keeps none. The bytes are copied
// out of the module's memory before the call returns. With them go whether
// the game ended in a game over and, for a game played from a launch, its
// seed (-1 otherwise): what the board asks of a game it ranks.
EM_JS(void, pageOfferReplay,
      (const std::uint8_t* bytes, std::size_t size, int score, int gameOver, double launchSeed), {
    const replays = Module["replays"];
    if (!replays) return;
    const how = { gameOver: Boolean(gameOver), launchSeed: launchSeed < 0 ? null : launchSeed };
    replays.ended(HEAPU8.slice(bytes, bytes + size), score, how);
});

EM_JS(void, pageReplayProgress, (double frames), {
    if (Module["replays"]) Module["replays"].progress(frames);
});

EM_JS(void, pageReplayWatched, (int score, int level, int asRecorded, const char* error), {
    const replays = Module["replays"];
    if (replays) replays.watched(score, level, Boolean(asRecorded), UTF8ToString(error));
});

void offerReplayToPage(const Replay& replay) {
    const std::vector<std::uint8_t> bytes = writeReplay(replay);
    const bool fromLaunch = replay.start == ReplayStart::AtLaunch && replay.drawnBefore == 0;
    pageOfferReplay(bytes.data(), bytes.size(), static_cast<int>(replay.finalScore),
                    replay.end == ReplayEnd::GameOver ? 1 : 0,
                    fromLaunch ? static_cast<double>(replay.seed) : -1.0);
}

void tellPageReplayProgress(std::uint64_t frames) {
    pageReplayProgress(static_cast<double>(frames));
}

void tellPageReplayWatched(const ReplayCheck& outcome) {
    pageReplayWatched(static_cast<int>(outcome.finalScore), static_cast<int>(outcome.finalLevel),
                      outcome.reachesDigest ? 1 : 0, outcome.error.c_str());
}
