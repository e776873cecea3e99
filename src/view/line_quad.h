#pragma once

#include <cstddef>
#include <vector>

#include "view/draw_types.h"

// Appends the lines of `count` vertices from `first` on, a pair to a line,
// each as two triangles one pixel wide with square ends half a pixel past its
// own. Drawn on a target larger than the picture, a line keeps its width in
// the picture's pixels, and the strokes of a letter and the segments of a ring
// meet without a notch at their corners. A line of no length draws nothing,
// as a GPU's line does.
void appendLineQuads(std::vector<Vertex>& triangles, const Vertex* first, std::size_t count);
