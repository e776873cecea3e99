#pragma once

// The page sizes the canvas's drawing buffer to the pace it keeps: it is told
// of each frame shown, whether it is a frame of play (a game played, a replay
// watched; not the title), and whether it follows the frame before at the
// game's pace (not the first after a pause, a hidden page or a launch).
void tellPageFrameShown(bool play, bool continues);
