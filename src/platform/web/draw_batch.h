#pragma once

#include <cstddef>
#include <vector>

#include "view/display_list.h"
#include "view/draw_types.h"

// One GL call of a frame: a clear, or a range of the batch's vertices drawn
// as lines or as triangles.
struct DrawStep {
    enum class Kind { Clear, Lines, Triangles };
    Kind kind;
    std::size_t first;
    std::size_t count;
};

// A display list laid out for one upload: every vertex of the frame in one
// array, and the calls that draw it in the list's order. It keeps its memory
// from frame to frame.
struct DrawBatch {
    std::vector<Vertex> vertices;
    std::vector<DrawStep> steps;
};

// How a line of the display list reaches the GPU. At the picture's own size
// the GPU's one-pixel line is the desktop's line; on a larger drawing buffer
// that line would be thinner than a pixel of the game, so each line becomes a
// quad one game pixel wide, reaching half a pixel past each end.
enum class LineShape { Hairlines, Quads };

// A black veil with full alpha over the whole target erases it: a clear.
[[nodiscard]] bool erasesEverything(const RectItem& veil, Point targetSize);

// Such a frame needs nothing of the frames before it.
[[nodiscard]] bool startsWithOpaqueVeil(const DisplayList& list, Point targetSize);

// Lines become hairlines or quads, each run of circles becomes the triangles
// of their outlines, and a rectangle becomes two triangles at the origin,
// unless it erases everything, when it becomes a clear. Every position stays
// in the picture's own pixels.
void batchDisplayList(const DisplayList& list, Point targetSize, LineShape lines, DrawBatch& batch);
