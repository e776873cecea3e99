#pragma once

#include <string>

#include "core/game.h"
#include "core/replay.h"

// Sets a game where a replay begins: seeded, the numbers drawn before the
// game thrown away, and reset. A replay can only begin where a game can.
void beginReplay(Game& game, const Replay& replay);

// Before a frame's rules, the input that was recorded for it. Returns false,
// and says why, where the input asks for what the game cannot do there.
[[nodiscard]] bool applyFrameInput(Game& game, const FrameInput& input, std::string& error);
