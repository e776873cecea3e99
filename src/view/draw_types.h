#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

// The picture's own plain types. The view fills its display list with them and
// each platform turns them into what its graphics API takes, so the view
// compiles for the desktop and the browser alike.

// A position or a size in pixels, y growing downward.
struct Point {
    float x;
    float y;
};

[[nodiscard]] constexpr Point operator+(Point a, Point b) { return {a.x + b.x, a.y + b.y}; }
[[nodiscard]] constexpr Point operator-(Point a, Point b) { return {a.x - b.x, a.y - b.y}; }
[[nodiscard]] constexpr Point operator*(Point p, float factor) {
    return {p.x * factor, p.y * factor};
}
[[nodiscard]] constexpr bool operator==(Point a, Point b) { return a.x == b.x && a.y == b.y; }
[[nodiscard]] constexpr bool operator!=(Point a, Point b) { return !(a == b); }

// Red, green, blue and opacity, 0..255 each. There is no default alpha: every
// colour the game draws says how opaque it is.
struct Color {
    std::uint8_t r, g, b, a;
};

[[nodiscard]] constexpr bool operator==(Color p, Color q) {
    return p.r == q.r && p.g == q.g && p.b == q.b && p.a == q.a;
}
[[nodiscard]] constexpr bool operator!=(Color p, Color q) { return !(p == q); }

inline constexpr Color kBlack{0, 0, 0, 255};
inline constexpr Color kWhite{255, 255, 255, 255};
inline constexpr Color kRed{255, 0, 0, 255};
inline constexpr Color kBlue{0, 0, 255, 255};
inline constexpr Color kCyan{0, 255, 255, 255};

// One end of a line, or one corner of a circle's triangles.
struct Vertex {
    Point position;
    Color color;
};

// Renderers hand the vertex array to the GPU as it is: two floats, then four
// bytes, twelve bytes a vertex.
static_assert(std::is_standard_layout_v<Vertex> && std::is_trivially_copyable_v<Vertex>);
static_assert(sizeof(Vertex) == 12 && offsetof(Vertex, color) == 8);
