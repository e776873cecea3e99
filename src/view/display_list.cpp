/*
 * Keeps lines, circles and rectangles in separate arrays, with a list of runs that index into
 * them; walking the runs in order restores the draw order across all three.
 */
#include "view/display_list.h"

void DisplayList::clear() {
    runs_.clear();
    vertices_.clear();
    circles_.clear();
    rects_.clear();
}

void DisplayList::addLine(const Vertex& from, const Vertex& to) {
    if (runs_.empty() || runs_.back().kind != Kind::Lines) {
        // Taken before the vertices are pushed, so the run starts at the first of them.
        runs_.push_back({Kind::Lines, vertices_.size(), 0});
    }
    vertices_.push_back(from);
    vertices_.push_back(to);
    runs_.back().count += 2;
}

void DisplayList::addCircle(const CircleItem& circle) {
    if (runs_.empty() || runs_.back().kind != Kind::Circle) {
        runs_.push_back({Kind::Circle, circles_.size(), 0});
    }
    circles_.push_back(circle);
    runs_.back().count += 1;
}

void DisplayList::addRect(const RectItem& rect) {
    runs_.push_back({Kind::Rect, rects_.size(), 1});
    rects_.push_back(rect);
}
