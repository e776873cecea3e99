#include "platform/web/page_replays.h"

#include <emscripten/emscripten.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/replay_format.h"

// The page gives its keeper of replays to the module as `replays`; a page
// without one (a test page that only draws) keeps none. The bytes are copied
// out of the module's memory before the call returns.
EM_JS(void, pageOfferReplay, (const std::uint8_t* bytes, std::size_t size, int score), {
    if (Module["replays"]) Module["replays"].ended(HEAPU8.slice(bytes, bytes + size), score);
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
    pageOfferReplay(bytes.data(), bytes.size(), static_cast<int>(replay.finalScore));
}

void tellPageReplayProgress(std::uint64_t frames) {
    pageReplayProgress(static_cast<double>(frames));
}

void tellPageReplayWatched(const ReplayCheck& outcome) {
    pageReplayWatched(static_cast<int>(outcome.finalScore), static_cast<int>(outcome.finalLevel),
                      outcome.reachesDigest ? 1 : 0, outcome.error.c_str());
}
