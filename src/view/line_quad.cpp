/*
 * Builds triangles for line segments, so that a line's width is part of its geometry.
 */
#include "view/line_quad.h"

#include <cmath>

namespace {

void appendLineQuad(std::vector<Vertex>& triangles, const Vertex& from, const Vertex& to) {
    const Point direction = to.position - from.position;
    const float length = std::hypot(direction.x, direction.y);
    // Leaves before the division by the length below.
    if (length == 0.f) return;
    // Half a pixel along the line. From (0, 0) to (10, 0), corner a is (-0.5, 0.5) and d is (10.5,
    // -0.5).
    const Point along = direction * (0.5f / length);
    const Point across{-along.y, along.x};
    const Vertex a{from.position - along + across, from.color};
    const Vertex b{from.position - along - across, from.color};
    const Vertex c{to.position + along + across, to.color};
    const Vertex d{to.position + along - across, to.color};
    triangles.insert(triangles.end(), {a, b, c, c, b, d});
}

}  // namespace

void appendLineQuads(std::vector<Vertex>& triangles, const Vertex* first, std::size_t count) {
    // Written as i + 1 < count, a count of zero does not wrap and an odd last vertex is ignored.
    for (std::size_t i = 0; i + 1 < count; i += 2) appendLineQuad(triangles, first[i], first[i + 1]);
}
