#include "view/polar.h"

#include <cstdlib>

#include "core/geometry.h"

TunnelProjection projectionOf(const Game& game, unsigned width, unsigned height) {
    return {game.scaleX, game.scaleY, game.rotation, static_cast<double>(width),
            static_cast<double>(height)};
}

sf::Vector2f projectPolar(const TunnelProjection& p, double radius, double angle) {
    const ScreenPoint point = project(radius, angle, p.scaleX, p.scaleY, p.rotation, p.width, p.height);
    return {point.x, point.y};
}

void drawPolarLine(DisplayList& list, const PolarVertex& from, const PolarVertex& to,
                   const TunnelProjection& projection) {
    list.addLine(sf::Vertex(projectPolar(projection, from.radius, from.angle), from.color),
                 sf::Vertex(projectPolar(projection, to.radius, to.angle), to.color));
}

void randomizeColor(sf::Color& color) {
    color.r = static_cast<sf::Uint8>(std::rand() & 0xFF);
    color.g = static_cast<sf::Uint8>(std::rand() & 0xFF);
    color.b = static_cast<sf::Uint8>(std::rand() & 0xFF);
}
