#pragma once

#include "core/game.h"
#include "view/display_list.h"

// Composes one whole frame of the game for a window of the given size.
void composeFrame(const Game& game, unsigned width, unsigned height, DisplayList& list);

// What a paused game draws over its last frame: the word "paused" at the
// centre, in white, and nothing else. Draws no random number.
void composePausedWord(unsigned width, unsigned height, DisplayList& list);
