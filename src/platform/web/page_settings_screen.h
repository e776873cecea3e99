#pragma once

#include "view/display_list.h"

// The page's settings screen, the view's own (view/settings_screen.h), kept
// across the games the page launches; the page's script works it through
// the zelmur_settings_* exports and keeps its text in the browser's storage.
// While it is open it is drawn over each frame of the title.
void drawPageSettings(DisplayList& list, unsigned width, unsigned height);
