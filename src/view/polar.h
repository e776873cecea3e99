#pragma once

#include <SFML/Graphics/Color.hpp>

#include "core/game.h"
#include "core/geometry.h"
#include "view/display_list.h"

// One end of a tunnel line in polar form: radius in pixels, angle in degrees
// (before the tunnel's rotation), and the colour at that end.
struct PolarVertex {
    double radius;
    double angle;
    sf::Color color;
};

// How the tunnel lies on screen this frame: its shape factors, its turn and
// the size of the window it is centred in.
struct TunnelProjection {
    double scaleX;
    double scaleY;
    double rotation;
    double width;
    double height;
};

[[nodiscard]] TunnelProjection projectionOf(const Game& game, unsigned width, unsigned height);

[[nodiscard]] sf::Vector2f projectPolar(const TunnelProjection& projection, double radius,
                                        double angle);

// The screen direction of a tunnel angle, for placing many points on it.
[[nodiscard]] SpokeDirection directionOf(const TunnelProjection& projection, double angle);
[[nodiscard]] sf::Vector2f placeAlong(const TunnelProjection& projection,
                                      const SpokeDirection& direction, double radius);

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
void randomizeColor(sf::Color& color);
