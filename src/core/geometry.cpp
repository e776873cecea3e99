/*
 * Turns lanes, rings and angles into radii and window pixels. A lane picks a sector of the
 * outline, whose profile value times ten is the rim radius. An angle, turned by the tunnel's
 * rotation, becomes a stretched direction, and a radius along it a point.
 */
#include "core/geometry.h"

#include "core/game.h"
#include "core/game_math.h"

double laneStep(int laneCount) { return 360.0 / laneCount; }

int sectorOf(double lane, int laneCount) {
    // With 16 lanes the step is 2.5, so lane 3 gives 7.5, cut to 7 before the modulo.
    const double sectorStep = 40.0 / laneCount;
    return static_cast<int>(lane * sectorStep) % kSectorCount;
}

double outerRadius(const Game& game, double lane) {
    return static_cast<double>(game.profile[sectorOf(lane, game.laneCount)] * 10);
}

// Ring 0 lies on `inner` and ring `ringCount` on `outer`.
double ringRadius(double inner, double outer, int ringCount, double ring) {
    const double step = (outer - inner) / ringCount;
    return inner + step * ring;
}

TunnelProjection projectionOf(const Game& game, double width, double height) {
    return {game.scaleX, game.scaleY, game.rotation, width, height};
}

SpokeDirection directionOf(const TunnelProjection& p, double angle) {
    // The angle goes through single precision, as the tunnel always has.
    const float t = static_cast<float>((p.rotation + angle) * kDegreesToRadians);
    return {gameMath::cos(t) * p.scaleX, gameMath::sin(t) * p.scaleY};
}

ScreenPoint placeAlong(const TunnelProjection& p, const SpokeDirection& direction, double radius) {
    const double x = direction.across * (kStretch * radius) + p.width * 0.5;
    const double y = direction.down * radius + p.height * 0.5;
    return {static_cast<float>(x), static_cast<float>(y)};
}

ScreenPoint project(const TunnelProjection& p, double radius, double angle) {
    return placeAlong(p, directionOf(p, angle), radius);
}
