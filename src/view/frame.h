#pragma once

#include "core/game.h"
#include "view/display_list.h"
#include "view/game_over_card.h"
#include "view/title_words.h"

// Composes one whole frame of the game for a window of the given size. The
// picture draws random numbers of its own (colours, flicker), from the game's
// generator, and changes nothing else.
void composeFrame(const Game& game, RandomGenerator& random, unsigned width, unsigned height,
                  DisplayList& list);

// The same frame with the game that has just ended on the title, where the
// card shows one: over the title's lines, drawing no random number more.
// `words`: how the title says to start and to open the settings; either
// way it draws the same random numbers.
void composeFrame(const Game& game, RandomGenerator& random, unsigned width, unsigned height,
                  const GameOverCard& card, DisplayList& list, TitleWords words = TitleWords::Keys);

// What a paused game draws over its last frame: the word "paused" at the
// centre, in white, and nothing else. Draws no random number.
void composePausedWord(unsigned width, unsigned height, DisplayList& list);
