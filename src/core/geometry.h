#pragma once

// Where things lie in the tunnel and where the tunnel lies on screen. Shared
// by the rules (steering by dragging) and by the drawing.

class Game;

// The horizontal stretch that makes the tunnel an ellipse.
inline constexpr double kStretch = 1.8;
inline constexpr double kDegreesToRadians = 0.017453292519943295;

struct ScreenPoint {
    float x;
    float y;
};

// Degrees between two neighbouring spokes.
[[nodiscard]] double laneStep(int laneCount);

// Sector of the outline under a lane position (whole lanes or a shot's lane).
[[nodiscard]] int sectorOf(double lane, int laneCount);

// Rim radius in pixels at a lane position, from the tunnel's outline.
[[nodiscard]] double outerRadius(const Game& game, double lane);

// Radius of ring `ring` (fractional for shots) between `inner` and `outer`.
[[nodiscard]] double ringRadius(double inner, double outer, int ringCount, double ring);

// How the tunnel lies on screen this frame: its shape factors, its turn and
// the size of the window it is centred in. The rules steer with it (dragging)
// and the picture draws with it.
struct TunnelProjection {
    double scaleX;
    double scaleY;
    double rotation;
    double width;
    double height;
};

[[nodiscard]] TunnelProjection projectionOf(const Game& game, double width, double height);

// The screen direction of an angle of the tunnel: how far one pixel of
// radius reaches across and down once stretched, scaled and turned.
struct SpokeDirection {
    double across;  // cos of the turned angle times the horizontal scale
    double down;    // sin of the turned angle times the vertical scale
};

[[nodiscard]] SpokeDirection directionOf(const TunnelProjection& projection, double angle);

// The point at `radius` along a direction, the tunnel centred in the window.
// Many points share one angle, so the sine and cosine are taken once per
// direction.
[[nodiscard]] ScreenPoint placeAlong(const TunnelProjection& projection,
                                     const SpokeDirection& direction, double radius);

// Screen position of a polar point (radius in pixels, angle in degrees).
[[nodiscard]] ScreenPoint project(const TunnelProjection& projection, double radius, double angle);
