#include "view/circle_outline.h"

#include "core/game_math.h"

namespace {

constexpr float kPi = 3.141592654f;
constexpr float kThickness = 1.f;

}  // namespace

void appendCircleOutline(std::vector<Vertex>& triangles, const CircleItem& circle) {
    const float r = circle.radius;
    const Point centre = circle.position + Point{r, r};
    // The outline lies outside the polygon; its outer corners sit on the
    // mitred offset of each edge by the thickness.
    const float outer = r + kThickness / gameMath::cos(kPi / kCirclePoints);

    const auto corner = [&](int index, float radius) {
        // Point 0 is at the top, as a circle shape numbers its points.
        const float angle = index * 2 * kPi / kCirclePoints - kPi / 2;
        return Vertex{centre + Point{gameMath::cos(angle), gameMath::sin(angle)} * radius, circle.outline};
    };
    for (int i = 0; i < kCirclePoints; ++i) {
        const Vertex in0 = corner(i, r), out0 = corner(i, outer);
        const Vertex in1 = corner(i + 1, r), out1 = corner(i + 1, outer);
        triangles.insert(triangles.end(), {in0, out0, in1, in1, out0, out1});
    }
}
