// libFuzzer target: the input bytes are a replay file. Bytes that are not a
// replay must say why in one line; bytes that are must write back to the same
// bytes (a replay has one way to be written) and, where they are short
// enough, play headless with their picture, the rules' state and the picture
// checked after every frame, to an outcome that agrees with itself.
//
// The seeds are real replays, recorded from scripted players by
// zelmur_make_replays (tests/checker/), which scripts/fuzz.sh runs before
// fuzzing, so that they follow the rules as they are built.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/replay.h"
#include "core/replay_format.h"
#include "invariants.h"
#include "view/replay_check.h"

namespace {

// A frame's rules and picture take some 0.1 ms under the sanitizers: replays
// that claim more frames than this are read but not played, so that a run
// stays within a fraction of a second. The frames after the first thousands
// play the same code as those before; the checker's test and its benchmark
// play longer games.
constexpr std::uint64_t kMostFramesPlayed = 3000;

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "zelmur_fuzz_replay: %s\n", what.c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Replay replay;
    std::string error;
    if (!readReplay(data, size, replay, error)) {
        if (error.empty() || error.find('\n') != std::string::npos) {
            fail("bytes that are not a replay, with the reason \"" + error + "\"");
        }
        return 0;
    }
    if (writeReplay(replay) != std::vector<std::uint8_t>(data, data + size)) {
        fail("a replay read from bytes writes back to other bytes");
    }
    if (replay.frameCount > kMostFramesPlayed) return 0;

    const ReplayCheck check =
        checkReplay(replay, [](const Game& game, const DisplayList& picture, std::uint64_t frame) {
            std::string what = stateViolation(game);
            if (what.empty()) what = pictureViolation(picture);
            if (!what.empty()) fail("frame " + std::to_string(frame) + " of a replay: " + what);
        });
    if (check.framesPlayed > replay.frameCount) fail("a replay played more frames than it holds");
    if (!check.playable && check.error.empty()) fail("an unplayable replay with no reason");
    if (check.reachesDigest &&
        (!check.playable || check.framesPlayed != replay.frameCount || !check.error.empty())) {
        fail("a replay that reaches its digest without playing all of its frames");
    }
    if (!check.reachesDigest && check.error.empty()) fail("a replay that fails with no reason");
    return 0;
}
