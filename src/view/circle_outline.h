#pragma once

#include <SFML/Graphics/Vertex.hpp>
#include <vector>

#include "view/display_list.h"

// Points of the polygon that stands for a circle.
inline constexpr int kCirclePoints = 30;

// Appends the outline of a hollow circle as triangles: a ring one pixel wide
// round a 30-point polygon, the shape SFML draws for an outlined circle, so
// that many circles go out in one draw call.
void appendCircleOutline(std::vector<sf::Vertex>& triangles, const CircleItem& circle);
