#pragma once

#include <cstdint>
#include <ostream>

#include "view/draw_types.h"

// Points and colours as a failed check shows them.
inline void PrintTo(const Point& point, std::ostream* out) {
    *out << "(" << point.x << ", " << point.y << ")";
}

inline void PrintTo(const Color& color, std::ostream* out) {
    *out << "rgba(" << int{color.r} << ", " << int{color.g} << ", " << int{color.b} << ", "
         << int{color.a} << ")";
}

// A colour from ints, each channel keeping the int's low byte.
inline Color rgba(int r, int g, int b, int a) {
    return {static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g),
            static_cast<std::uint8_t>(b), static_cast<std::uint8_t>(a)};
}
