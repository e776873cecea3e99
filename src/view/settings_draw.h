#pragma once

#include "view/display_list.h"
#include "view/settings_screen.h"

// The settings screen in the game's own lettering, over whatever the list
// holds (the title goes on under it, out of sight): an opaque veil, the
// rows, the chosen one in yellow, the volumes as bars, the screen's note
// and how to work it. Draws no random number.
void drawSettingsScreen(const SettingsScreen& screen, unsigned width, unsigned height,
                        DisplayList& list);
