#pragma once

#include "core/game.h"
#include "view/display_list.h"

// Composes one whole frame of the game for a window of the given size. The
// picture draws random numbers of its own (colours, flicker), from the game's
// generator, and changes nothing else.
void composeFrame(const Game& game, RandomGenerator& random, unsigned width, unsigned height,
                  DisplayList& list);

// What a paused game draws over its last frame: the word "paused" at the
// centre, in white, and nothing else. Draws no random number.
void composePausedWord(unsigned width, unsigned height, DisplayList& list);
