#include "view/polar.h"

#include <cstdlib>

#include "core/geometry.h"

TunnelProjection projectionOf(const Game& game, unsigned width, unsigned height) {
    return {game.scaleX, game.scaleY, game.rotation, static_cast<double>(width),
            static_cast<double>(height)};
}

SpokeDirection directionOf(const TunnelProjection& p, double angle) {
    return spokeDirection(angle, p.scaleX, p.scaleY, p.rotation);
}

sf::Vector2f placeAlong(const TunnelProjection& p, const SpokeDirection& direction, double radius) {
    const ScreenPoint point = alongSpoke(direction, radius, p.width, p.height);
    return {point.x, point.y};
}

sf::Vector2f projectPolar(const TunnelProjection& p, double radius, double angle) {
    return placeAlong(p, directionOf(p, angle), radius);
}

void drawPolarLine(DisplayList& list, const PolarVertex& from, const PolarVertex& to,
                   const TunnelProjection& projection) {
    drawPolarLine(list, {from, directionOf(projection, from.angle)},
                  {to, directionOf(projection, to.angle)}, projection);
}

void drawPolarLine(DisplayList& list, const DirectedVertex& from, const DirectedVertex& to,
                   const TunnelProjection& projection) {
    list.addLine(
        sf::Vertex(placeAlong(projection, from.direction, from.vertex.radius), from.vertex.color),
        sf::Vertex(placeAlong(projection, to.direction, to.vertex.radius), to.vertex.color));
}

void randomizeColor(sf::Color& color) {
    color.r = static_cast<sf::Uint8>(std::rand() & 0xFF);
    color.g = static_cast<sf::Uint8>(std::rand() & 0xFF);
    color.b = static_cast<sf::Uint8>(std::rand() & 0xFF);
}
