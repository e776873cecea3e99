#include "core/geometry.h"

#include <cmath>

#include "core/game.h"

double laneStep(int laneCount) { return 360.0 / laneCount; }

int sectorOf(double lane, int laneCount) {
    const double sectorStep = 40.0 / laneCount;
    return static_cast<int>(lane * sectorStep) % kSectorCount;
}

double outerRadius(const Game& game, double lane) {
    return static_cast<double>(game.profile[sectorOf(lane, game.laneCount)] * 10);
}

double ringRadius(double inner, double outer, int ringCount, double ring) {
    const double step = (outer - inner) / ringCount;
    return inner + step * ring;
}

SpokeDirection spokeDirection(double angle, double scaleX, double scaleY, double rotation) {
    // The angle goes through single precision, as the tunnel always has.
    const float t = static_cast<float>((rotation + angle) * kDegreesToRadians);
    return {std::cos(t) * scaleX, std::sin(t) * scaleY};
}

ScreenPoint alongSpoke(const SpokeDirection& direction, double radius, double width,
                       double height) {
    const double x = direction.across * (kStretch * radius) + width * 0.5;
    const double y = direction.down * radius + height * 0.5;
    return {static_cast<float>(x), static_cast<float>(y)};
}

ScreenPoint project(double radius, double angle, double scaleX, double scaleY, double rotation,
                    double width, double height) {
    return alongSpoke(spokeDirection(angle, scaleX, scaleY, rotation), radius, width, height);
}
