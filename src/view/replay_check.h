#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "core/game.h"
#include "core/replay.h"
#include "view/display_list.h"

// Sets a game where a replay begins; after a game over that frame's picture
// is drawn into `list` and the frame ends, as it did when it was played.
void startReplay(Game& game, const Replay& replay, unsigned width, unsigned height,
                 DisplayList& list);

// What playing a replay through gave.
struct ReplayCheck {
    bool playable = false;  // every frame's input was one the game could take
    std::string error;      // why not, or why the replay does not reach its digest
    std::uint64_t framesPlayed = 0;
    std::uint32_t finalScore = 0;
    std::uint32_t finalLevel = 0;
    bool reachesDigest = false;  // ends as recorded: the same end, score, level and digest
};

// After each frame: the state after its rules, and its picture.
using ReplayFrameWatcher =
    std::function<void(const Game& game, const DisplayList& picture, std::uint64_t frame)>;

// Plays a replay headless, the picture composed at 800 x 600 as in play,
// since the picture draws random numbers too.
[[nodiscard]] ReplayCheck checkReplay(const Replay& replay, const ReplayFrameWatcher& watch = {});
