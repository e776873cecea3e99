/*
 * Checks how a display list becomes vertices and steps for the web version's GPU. Most tests build
 * a list, pass it to batchDisplayList with the picture size and a line shape, and inspect the
 * batch. Quads are judged by the area they cover, through covered(), so the tests do not depend on
 * how each is split into two triangles.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/web/draw_batch.h"
#include "view/display_list.h"

namespace {

constexpr Point kPicture{800, 600};

// Whether `p` lies inside the triangle a, b, c (either winding).
bool insideTriangle(Point p, Point a, Point b, Point c) {
    // The sign tells on which side of an edge the point lies. For corners (0,0), (4,0), (0,4), the
    // point (1,1) gives 4, 8 and 4 and is inside; (5,1) gives a negative second value and is
    // outside. A zero, on an edge, counts as inside.
    const auto side = [](Point from, Point to, Point q) {
        return (to.x - from.x) * (q.y - from.y) - (to.y - from.y) * (q.x - from.x);
    };
    const float d1 = side(a, b, p), d2 = side(b, c, p), d3 = side(c, a, p);
    const bool negative = d1 < 0 || d2 < 0 || d3 < 0;
    const bool positive = d1 > 0 || d2 > 0 || d3 > 0;
    return !(negative && positive);
}

// Reads the vertices as triangles in groups of three whatever the steps say, so it suits batches
// of quads and not hairlines.
bool covered(const DrawBatch& batch, Point p) {
    for (std::size_t i = 0; i + 2 < batch.vertices.size(); i += 3) {
        if (insideTriangle(p, batch.vertices[i].position, batch.vertices[i + 1].position,
                           batch.vertices[i + 2].position)) {
            return true;
        }
    }
    return false;
}

// The start is red and the end white, which the colour test relies on.
DrawBatch batchOfOneLine(Point from, Point to, LineShape shape) {
    DisplayList list;
    list.addLine(Vertex{from, kRed}, Vertex{to, kWhite});
    DrawBatch batch;
    batchDisplayList(list, kPicture, shape, batch);
    return batch;
}

}  // namespace

TEST(DrawBatch, HairlinesGoToTheGpuAsTheViewMadeThem) {
    const DrawBatch batch = batchOfOneLine({10, 20}, {30, 25}, LineShape::Hairlines);
    ASSERT_EQ(batch.steps.size(), 1u);
    EXPECT_EQ(batch.steps[0].kind, DrawStep::Kind::Lines);
    ASSERT_EQ(batch.vertices.size(), 2u);
    EXPECT_EQ(batch.vertices[0].position, (Point{10, 20}));
    EXPECT_EQ(batch.vertices[1].position, (Point{30, 25}));
}

// A line as a quad covers what a one-pixel line of the picture covers: half
// a pixel either side of it, and half a pixel past each end, no more.
TEST(DrawBatch, AQuadIsOnePictureWideAndReachesHalfAPixelPastEachEnd) {
    struct Case {
        const char* what;
        Point from, to;
    };
    const Case cases[] = {
        {"across", {10.5f, 20.5f}, {30.5f, 20.5f}},
        {"down", {100, 50}, {100, 80}},
        {"backwards", {300, 200}, {250, 200}},
        {"diagonal", {400, 300}, {460, 380}},
        {"steep and short", {5, 5}, {6, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const DrawBatch batch = batchOfOneLine(c.from, c.to, LineShape::Quads);
        ASSERT_EQ(batch.steps.size(), 1u);
        EXPECT_EQ(batch.steps[0].kind, DrawStep::Kind::Triangles);
        EXPECT_EQ(batch.vertices.size(), 6u);

        const Point d = c.to - c.from;
        const float length = std::hypot(d.x, d.y);
        // Unit vectors along and across the line let every direction share the same probes. The
        // diagonal has d = (60, 80) and length 100, so along is (0.6, 0.8) and across is (-0.8,
        // 0.6). The two ends must differ, or the length would be zero.
        const Point along = d * (1 / length);
        const Point across{-along.y, along.x};
        const auto at = [&](float t, float off) { return c.from + along * t + across * off; };
        EXPECT_TRUE(covered(batch, at(length / 2, 0)));
        // Probes stand 0.05 short of the half-pixel edge or 0.05 beyond it, so float rounding
        // cannot decide the result.
        EXPECT_TRUE(covered(batch, at(length / 2, 0.45f)));
        EXPECT_TRUE(covered(batch, at(length / 2, -0.45f)));
        EXPECT_TRUE(covered(batch, at(-0.45f, 0)));
        // Near a corner, 0.6 from the line's end: a rounded end of radius 0.5 would miss it.
        EXPECT_TRUE(covered(batch, at(length + 0.45f, 0.4f)));
        EXPECT_FALSE(covered(batch, at(length / 2, 0.55f)));
        EXPECT_FALSE(covered(batch, at(length / 2, -0.55f)));
        EXPECT_FALSE(covered(batch, at(-0.55f, 0)));
        EXPECT_FALSE(covered(batch, at(length + 0.55f, 0)));
    }
}

TEST(DrawBatch, AQuadKeepsTheColourOfEachEnd) {
    const DrawBatch batch = batchOfOneLine({10, 10}, {50, 10}, LineShape::Quads);
    for (const Vertex& v : batch.vertices) {
        // The ends lie around x = 10 and x = 50, so 30 separates them even with the half pixel
        // added.
        EXPECT_EQ(v.color, v.position.x < 30 ? kRed : kWhite) << v.position.x;
    }
}

// The GPU's line of no length draws nothing; its quad neither.
TEST(DrawBatch, AQuadOfNoLengthDrawsNothing) {
    // Asks for no vertices at all, since covered() would find any point inside a triangle whose
    // three corners coincide.
    EXPECT_TRUE(batchOfOneLine({10, 10}, {10, 10}, LineShape::Quads).vertices.empty());
}

// The picture's size, not the drawing buffer's, says what a veil covers.
TEST(DrawBatch, AVeilOverThePictureErasesItWhateverTheLines) {
    for (LineShape shape : {LineShape::Hairlines, LineShape::Quads}) {
        DisplayList list;
        list.addRect({kPicture, kBlack});
        list.addLine(Vertex{{1, 1}, kWhite}, Vertex{{9, 9}, kWhite});
        list.addLine(Vertex{{2, 1}, kWhite}, Vertex{{9, 2}, kWhite});
        DrawBatch batch;
        batchDisplayList(list, kPicture, shape, batch);
        ASSERT_EQ(batch.steps.size(), 2u);
        EXPECT_EQ(batch.steps[0].kind, DrawStep::Kind::Clear);
        // Both lines share one step, counted in vertices: 2 each as hairlines, 6 each as quads.
        EXPECT_EQ(batch.steps[1].count, shape == LineShape::Quads ? 12u : 4u);
    }
}
