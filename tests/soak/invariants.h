#pragma once

#include <string>

#include "core/game.h"
#include "view/display_list.h"

// Checks shared by the soak run and the fuzzer: what must hold of the game
// after any input and any frame, however wild the input or the window.

// The first broken rule of the game's state, as "field: detail", or "".
[[nodiscard]] std::string stateViolation(const Game& game);

// The first non-finite coordinate or size in a composed frame, or "".
[[nodiscard]] std::string pictureViolation(const DisplayList& list);

// Turns the player to the lane of the shot nearest the rim, through the
// wheel. Does nothing when no shot is in flight or play has not started.
void steerToNearestShot(Game& game);

// The lane whose spoke the pointer should be put on to take `lane` by
// dragging: a point far out on that spoke, in whole pixels.
void pointerOnLane(const Game& game, int lane, unsigned width, unsigned height, int& x, int& y);

// A level won at once, as if the level's last shot had just been fired.
void forceLevelUp(Game& game);
