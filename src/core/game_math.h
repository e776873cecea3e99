#pragma once

#include <cmath>

// Every function of <cmath> that the rules and the picture call, in one
// place. The desktop links glibc's mathematics and the browser musl's,
// compiled into the WebAssembly: where two such libraries can give different
// last bits for the same argument, the game's own code computes the function,
// so that a seed and its inputs are the same game, to the bit, everywhere.
namespace gameMath {

// What a measuring build notes, call by call (tests/determinism).
enum class Call : unsigned char {
    Cos,
    Sin,
    CosFloat,
    SinFloat,
    Atan2,
    Fmod,
    Fabs,
    FabsFloat,
    Floor,
    Round,
    Trunc,
    IsFinite,
    IsFiniteFloat,
};
inline constexpr int kCallCount = 13;

#ifdef ZELMUR_MEASURE_MATH
// Given by the measuring program: notes the arguments of one call.
void note(Call call, double x, double y = 0);
#else
inline void note(Call, double, double = 0) {}
#endif

// The game's own: glibc and musl give different last bits for some of the
// arguments that play gives them (tests/determinism measures it). Within
// about an ulp of a correctly rounded result; NaN for infinities and NaNs.
[[nodiscard]] double computeSin(double x);
[[nodiscard]] double computeCos(double x);
[[nodiscard]] double computeAtan2(double y, double x);
// Single precision through double, rounded once at the end, out of line:
// GCC 12 at -O2 was seen to drop that rounding where an inline function
// rounded a double to float and the caller widened it again for a pair of
// such results (its SLP vectoriser).
[[nodiscard]] float computeSin(float x);
[[nodiscard]] float computeCos(float x);

[[nodiscard]] inline double cos(double x) {
    note(Call::Cos, x);
    return computeCos(x);
}
[[nodiscard]] inline double sin(double x) {
    note(Call::Sin, x);
    return computeSin(x);
}
[[nodiscard]] inline float cos(float x) {
    note(Call::CosFloat, x);
    return computeCos(x);
}
[[nodiscard]] inline float sin(float x) {
    note(Call::SinFloat, x);
    return computeSin(x);
}
[[nodiscard]] inline double atan2(double y, double x) {
    note(Call::Atan2, y, x);
    return computeAtan2(y, x);
}

// The C library's: exact in every library (their results are defined to the
// bit), routed here all the same so that a measuring build sees every call.
[[nodiscard]] inline double fmod(double x, double y) {
    note(Call::Fmod, x, y);
    return std::fmod(x, y);
}
[[nodiscard]] inline double fabs(double x) {
    note(Call::Fabs, x);
    return std::fabs(x);
}
[[nodiscard]] inline float fabs(float x) {
    note(Call::FabsFloat, x);
    return std::fabs(x);
}
[[nodiscard]] inline double floor(double x) {
    note(Call::Floor, x);
    return std::floor(x);
}
[[nodiscard]] inline double round(double x) {
    note(Call::Round, x);
    return std::round(x);
}
[[nodiscard]] inline double trunc(double x) {
    note(Call::Trunc, x);
    return std::trunc(x);
}
[[nodiscard]] inline bool isfinite(double x) {
    note(Call::IsFinite, x);
    return std::isfinite(x);
}
[[nodiscard]] inline bool isfinite(float x) {
    note(Call::IsFiniteFloat, x);
    return std::isfinite(x);
}

}  // namespace gameMath
