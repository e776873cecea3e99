#pragma once

#include <SFML/Graphics/Color.hpp>
#include <SFML/Graphics/Vertex.hpp>
#include <SFML/System/Vector2.hpp>
#include <cstddef>
#include <vector>

#include "view/draw_types.h"

// The view's picture in SFML's types, converted in this one place where the
// desktop draws it. Every value passes unchanged: positions stay floats,
// colours keep all four channels, and a vertex gets no texture coordinates.

[[nodiscard]] inline sf::Vector2f toSfml(Point point) { return sf::Vector2f(point.x, point.y); }

[[nodiscard]] inline sf::Color toSfml(Color color) {
    return sf::Color(color.r, color.g, color.b, color.a);
}

[[nodiscard]] inline sf::Vertex toSfml(const Vertex& vertex) {
    return sf::Vertex{toSfml(vertex.position), toSfml(vertex.color)};
}

// Replaces the contents of `out` with `count` vertices from `first` on. `out`
// keeps its memory, so a buffer reused every frame stops allocating.
void toSfml(const Vertex* first, std::size_t count, std::vector<sf::Vertex>& out);

