#include "view/replay_label.h"

#include "view/font.h"
#include "view/hud.h"

void drawReplayLabel(unsigned width, unsigned height, DisplayList& list) {
    // Between the credit line and the level, where play draws nothing.
    const long long y = static_cast<long long>(height) - 25;
    drawText(list, "replay", centredStart(width, 6), y, Color{255, 255, 0, 255});
}
