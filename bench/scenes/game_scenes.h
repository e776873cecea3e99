#pragma once

#include "core/game.h"

// Seeded games set up where the benchmarks, the showcase and the recorded
// pictures look at them, without playing the hour it takes to get there.

// A new game at its title screen, from a fixed seed.
void setTitleState(Game& game);

// The heaviest frame: the widest and deepest tunnel with every ring shown in
// random colours, turning, breathing and wobbling, thirty shots in flight, a
// running combo and a shaking message, in play.
void setWorstState(Game& game);

// The worst state drifts a little with every update: shots move deeper and
// the message timer runs down. It still is the worst state after this many
// updates, before any shot can reach the player's ring or the message go.
inline constexpr int kWorstStateUpdates = 8;

// Whether the state is still the worst one: a change to the rules that
// catches, loses or fires shots in it would make a benchmark's numbers lie.
[[nodiscard]] bool holdsWorstState(const Game& game);

// A started game raised level by level to `level`, as having played there
// would have left the levels' looks, lanes, rings, speed and lives.
void startAtLevel(Game& game, int level);

// Before each frame: the player stands in the lane of the shot nearest the
// rim, and so never misses one.
void catchNearestShot(Game& game);
