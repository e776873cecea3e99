#pragma once

#include <string>

#include "core/replay.h"

// Exit statuses of a replay that cannot be watched.
inline constexpr int kReplayDiffersStatus = 1;  // a replay, but it does not play as recorded
inline constexpr int kNotAReplayStatus = 2;     // unreadable, or no replay of this game

// Reads the replay a player asked to watch and plays it through headless,
// before any window opens, so that a replay that would go wrong is never
// shown. Returns 0 with the replay where it plays to its own digest; else
// one of the statuses above, with a line for the player in `message`.
[[nodiscard]] int loadReplayToWatch(const std::string& path, Replay& replay, std::string& message);
