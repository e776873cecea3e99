#pragma once

#include "core/game.h"
#include "core/geometry.h"
#include "core/random_generator.h"
#include "view/display_list.h"
#include "view/draw_types.h"

// One end of a tunnel line in polar form: radius in pixels, angle in degrees
// (before the tunnel's rotation), and the colour at that end.
struct PolarVertex {
    double radius;
    double angle;
    Color color;
};

// The picture's point for a tunnel point.
[[nodiscard]] Point toVector(ScreenPoint point);
[[nodiscard]] Point projectPolar(const TunnelProjection& projection, double radius, double angle);

// A polar point whose screen direction is already known.
struct DirectedVertex {
    const PolarVertex& vertex;
    const SpokeDirection& direction;
};

// A line between two polar points, shaded from one end's colour to the other's.
void drawPolarLine(DisplayList& list, const PolarVertex& from, const PolarVertex& to,
                   const TunnelProjection& projection);
void drawPolarLine(DisplayList& list, const DirectedVertex& from, const DirectedVertex& to,
                   const TunnelProjection& projection);

// Sets red, green and blue to the low bytes of three random numbers; alpha stays.
void randomizeColor(Color& color, RandomGenerator& random);
