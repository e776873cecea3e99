/*
 * Joins the tunnel geometry to the display list: polar points become screen points, and pairs of
 * them become coloured lines. Finding a spoke's direction is split from placing a radius along it,
 * so a caller drawing several lines on one spoke can find the direction once and reuse it.
 */
#include "view/polar.h"

#include <cstdint>

#include "core/geometry.h"

Point toVector(ScreenPoint point) { return {point.x, point.y}; }

Point projectPolar(const TunnelProjection& p, double radius, double angle) {
    return toVector(project(p, radius, angle));
}

void drawPolarLine(DisplayList& list, const PolarVertex& from, const PolarVertex& to,
                   const TunnelProjection& projection) {
    // DirectedVertex holds only references, so these pairs are good for this one call and must not
    // be kept.
    drawPolarLine(list, {from, directionOf(projection, from.angle)},
                  {to, directionOf(projection, to.angle)}, projection);
}

void drawPolarLine(DisplayList& list, const DirectedVertex& from, const DirectedVertex& to,
                   const TunnelProjection& projection) {
    list.addLine(
        Vertex{toVector(placeAlong(projection, from.direction, from.vertex.radius)),
               from.vertex.color},
        Vertex{toVector(placeAlong(projection, to.direction, to.vertex.radius)), to.vertex.color});
}

void randomizeColor(Color& color, RandomGenerator& random) {
    color.r = static_cast<std::uint8_t>(random.next() & 0xFF);
    color.g = static_cast<std::uint8_t>(random.next() & 0xFF);
    color.b = static_cast<std::uint8_t>(random.next() & 0xFF);
}
