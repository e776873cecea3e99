#pragma once

#include "view/display_list.h"

// The word "replay" at the bottom of the picture, in the game's font, drawn
// over a frame of a game being watched. Draws no random number.
void drawReplayLabel(unsigned width, unsigned height, DisplayList& list);
