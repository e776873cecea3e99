#pragma once

#include <cstdint>
#include <functional>

#include "platform/desktop/replay_files.h"

// What a test build of the game watches, to look at the window at a given
// frame or to stop the game in the middle of a write. The game itself sets
// none of them.
struct SessionHooks {
    // After each frame's picture is shown, with the frames of rules played
    // so far: of the session in play, of the replay while watching one.
    std::function<void(std::uint64_t framesPlayed)> frameShown;
    // At each step of writing a kept game's file, on the thread that writes.
    WriteStepWatch writeStep;
};
