#pragma once

#include <vector>

#include "view/display_list.h"
#include "view/draw_types.h"

// Points of the polygon that stands for a circle.
inline constexpr int kCirclePoints = 30;

// Appends the outline of a hollow circle as triangles: a ring one pixel wide
// round a 30-point polygon, the ring the desktop's graphics library draws for
// an outlined circle shape, so that many circles go out in one draw call.
void appendCircleOutline(std::vector<Vertex>& triangles, const CircleItem& circle);
