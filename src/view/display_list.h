#pragma once

#include <cstddef>
#include <vector>

#include "view/draw_types.h"

// A hollow circle, as the cannon and the shots are drawn: 30 points, outline 1.
struct CircleItem {
    Point position;  // top-left corner of the bounding square
    float radius;
    Color outline;
};

// A filled rectangle at the window's origin (the fading veil).
struct RectItem {
    Point size;
    Color fill;
};

// One frame's drawing, in draw order. Consecutive lines, and consecutive
// circles, form one run so that each run can be submitted as one batch.
class DisplayList {
public:
    enum class Kind { Lines, Circle, Rect };
    struct Run {
        Kind kind;
        std::size_t first;  // first vertex of a line run, first circle, or the rectangle
        std::size_t count;  // vertices of a line run, circles of a circle run, 1 rectangle
    };

    void clear();
    void addLine(const Vertex& from, const Vertex& to);
    void addCircle(const CircleItem& circle);
    void addRect(const RectItem& rect);

    [[nodiscard]] const std::vector<Run>& runs() const { return runs_; }
    [[nodiscard]] const std::vector<Vertex>& lineVertices() const { return vertices_; }
    [[nodiscard]] const std::vector<CircleItem>& circles() const { return circles_; }
    [[nodiscard]] const std::vector<RectItem>& rects() const { return rects_; }
    [[nodiscard]] std::size_t lineCount() const { return vertices_.size() / 2; }

private:
    std::vector<Run> runs_;
    std::vector<Vertex> vertices_;
    std::vector<CircleItem> circles_;
    std::vector<RectItem> rects_;
};
