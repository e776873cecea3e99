/*
 * Checks the list of drawing items and the triangles made for circle outlines. A DisplayList
 * stores each kind of item apart and records runs that keep the order of drawing;
 * appendCircleOutline turns one circle into triangles at the end of a shared vector.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "picture_values.h"
#include "view/circle_outline.h"
#include "view/display_list.h"

TEST(DisplayList, ConsecutiveItemsOfAKindShareARun) {
    DisplayList list;
    list.addRect({{800, 600}, kBlack});
    list.addLine(Vertex{{0, 0}, kWhite}, Vertex{{1, 1}, kWhite});
    list.addLine(Vertex{{2, 2}, kWhite}, Vertex{{3, 3}, kWhite});
    list.addCircle({{10, 10}, 5, kRed});
    list.addCircle({{20, 20}, 5, kRed});
    list.addLine(Vertex{{4, 4}, kWhite}, Vertex{{5, 5}, kWhite});

    const auto& runs = list.runs();
    ASSERT_EQ(runs.size(), 4u);
    EXPECT_EQ(runs[1].kind, DisplayList::Kind::Lines);
    // A run's start is an index among items of its own kind, so the rectangle before it does not
    // count. Lines are counted in vertices: two lines make 4, and the later line starts at 4.
    EXPECT_EQ(runs[1].first, 0u);
    EXPECT_EQ(runs[1].count, 4u);
    EXPECT_EQ(runs[2].kind, DisplayList::Kind::Circle);
    EXPECT_EQ(runs[2].count, 2u);
    EXPECT_EQ(runs[3].first, 4u);
    EXPECT_EQ(list.lineCount(), 3u);

    list.clear();
    EXPECT_TRUE(list.runs().empty());
    EXPECT_EQ(list.lineCount(), 0u);
    EXPECT_TRUE(list.circles().empty());
}

TEST(CircleOutline, RingOnePixelWideAroundTheCentre) {
    std::vector<Vertex> triangles;
    const CircleItem shot{{95, 195}, 5, Color{250, 0, 0, 255}};
    appendCircleOutline(triangles, shot);
    ASSERT_EQ(triangles.size(), 6u * kCirclePoints);

    // A circle is placed by its top left corner, so the centre is (95 + 5, 195 + 5). An edge one
    // pixel thick has corners slightly further out, by 1 / cos of half the angle between points.
    const float outer = 5 + 1 / std::cos(3.14159265f / kCirclePoints);
    for (const Vertex& v : triangles) {
        const float distance = std::hypot(v.position.x - 100, v.position.y - 200);
        EXPECT_GE(distance, 5 - 1e-4f);
        EXPECT_LE(distance, outer + 1e-4f);
        EXPECT_EQ(v.color, shot.outline);
    }
    // The first corner stands at the top, as a circle shape numbers them.
    EXPECT_NEAR(triangles[0].position.x, 100, 1e-4);
    EXPECT_NEAR(triangles[0].position.y, 195, 1e-4);
}

TEST(CircleOutline, AppendsWithoutDisturbingEarlierCircles) {
    std::vector<Vertex> triangles;
    appendCircleOutline(triangles, {{0, 0}, 10, kRed});
    // A copy, because the next append may move the vector's storage.
    const Vertex first = triangles.front();
    appendCircleOutline(triangles, {{50, 50}, 5, kBlue});
    EXPECT_EQ(triangles.size(), 12u * kCirclePoints);
    EXPECT_EQ(triangles.front().position, first.position);
    EXPECT_EQ(triangles.back().color, kBlue);
}
