#pragma once

#include "view/draw_types.h"

// The game's own picture: every position the view draws is in these pixels,
// whatever the size of the window that shows it.
inline constexpr Point kPictureSize{800, 600};

// Where a picture of `picture`'s shape sits in a window of `window` pixels:
// the largest box of the picture's shape that fits, centred, at whole pixels,
// so that the whole picture is always seen and the rest is bars.
struct PictureFit {
    Point origin;  // the box's top-left corner, in window pixels
    Point size;    // the box, in window pixels
    float scale;   // window pixels to a picture pixel (0 for an empty window)
};

[[nodiscard]] PictureFit fitPicture(Point picture, Point window);
