#include "view/picture_fit.h"

#include <algorithm>
#include <cmath>

PictureFit fitPicture(Point picture, Point window) {
    if (!(window.x >= 1 && window.y >= 1 && picture.x > 0 && picture.y > 0)) {
        return {{0, 0}, {0, 0}, 0};
    }
    const float scale = std::min(window.x / picture.x, window.y / picture.y);
    // The side that fits exactly keeps the window's length; the other is
    // rounded to a whole pixel, never past the window, at least one.
    const Point size{std::clamp(std::round(picture.x * scale), 1.f, window.x),
                     std::clamp(std::round(picture.y * scale), 1.f, window.y)};
    const Point origin{std::floor((window.x - size.x) / 2), std::floor((window.y - size.y) / 2)};
    return {origin, size, scale};
}
