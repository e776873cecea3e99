#pragma once

#include <cstdint>

#include "core/replay.h"
#include "view/replay_check.h"

// The page keeps the replay of the player's best game: it is handed the
// replay of every game that ends, and of the game in play when it goes away.
void offerReplayToPage(const Replay& replay);

// How far the replay being watched has played, after each of its frames shown.
void tellPageReplayProgress(std::uint64_t frames);

// A replay being watched has played to its end.
void tellPageReplayWatched(const ReplayCheck& outcome);
