#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <vector>

#include "core/game_math.h"

namespace {

// Steps between two results on the line of representable numbers (0: equal).
template <typename Bits, typename Real>
std::int64_t ulpsApart(Real a, Real b) {
    const auto ordered = [](Real value) {
        Bits bits;
        std::memcpy(&bits, &value, sizeof bits);
        constexpr Bits sign = Bits{1} << (sizeof(Bits) * 8 - 1);
        const auto magnitude = static_cast<std::int64_t>(bits & (sign - 1));
        return (bits & sign) ? -magnitude : magnitude;
    };
    const std::int64_t d = ordered(a) - ordered(b);
    return d < 0 ? -d : d;
}
std::int64_t ulpsApart(double a, double b) { return ulpsApart<std::uint64_t>(a, b); }
std::int64_t ulpsApart(float a, float b) { return ulpsApart<std::uint32_t>(a, b); }

// Arguments spread evenly at random over [from, to], always the same.
std::vector<double> evenlyAtRandom(double from, double to, int count, std::uint64_t seed) {
    std::vector<double> values;
    for (int i = 0; i < count; ++i) {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        values.push_back(from + (to - from) * static_cast<double>(seed >> 11) * 0x1p-53);
    }
    return values;
}

// The angles of play: the first turns densely, the tunnel's turn over a day
// of play (under 300,000 radians), and arguments too small to reduce.
struct AngleRange {
    double from, to;
    int count;
};
constexpr AngleRange kAngles[] = {
    {-7, 7, 200000}, {-1000, 1000, 100000}, {-300000, 300000, 100000}, {-1e-6, 1e-6, 2000}};

// Where the game's results lie furthest from the C library's, and at what.
template <typename Real, typename Ours, typename Library>
void expectWithinAnUlp(const char* name, Ours ours, Library library) {
    std::int64_t worst = 0;
    double worstAt = 0;
    for (std::size_t r = 0; r < std::size(kAngles); ++r) {
        for (double x : evenlyAtRandom(kAngles[r].from, kAngles[r].to, kAngles[r].count, r + 1)) {
            const auto argument = static_cast<Real>(x);
            const std::int64_t ulps = ulpsApart(ours(argument), library(argument));
            if (ulps > worst) {
                worst = ulps;
                worstAt = argument;
            }
        }
    }
    EXPECT_LE(worst, 1) << name << " at " << worstAt;
}

// The picture is drawn with these: it must not move from what the C
// library drew by more than an ulp.
TEST(GameMath, SineAndCosineLieWithinAnUlpOfTheCLibrary) {
    expectWithinAnUlp<double>(
        "sin", [](double x) { return gameMath::sin(x); }, [](double x) { return std::sin(x); });
    expectWithinAnUlp<double>(
        "cos", [](double x) { return gameMath::cos(x); }, [](double x) { return std::cos(x); });
    expectWithinAnUlp<float>(
        "sinf", [](float x) { return gameMath::sin(x); }, [](float x) { return std::sin(x); });
    expectWithinAnUlp<float>(
        "cosf", [](float x) { return gameMath::cos(x); }, [](float x) { return std::cos(x); });
}

// Steering by drag: the pointer's offset from the centre in whole and half
// pixels, and directions of every size in every quadrant.
TEST(GameMath, ArcTangentLiesWithinAnUlpOfTheCLibrary) {
    std::vector<std::pair<double, double>> points;
    for (int y = -600; y <= 600; y += 7) {
        for (int x = -800; x <= 800; x += 5) points.emplace_back(y * 0.5, x * 0.5);
    }
    const std::vector<double> scales = evenlyAtRandom(-40, 40, 20000, 7);
    const std::vector<double> mantissas = evenlyAtRandom(-1, 1, 40000, 8);
    for (std::size_t i = 0; i < scales.size(); ++i) {
        points.emplace_back(std::ldexp(mantissas[2 * i], static_cast<int>(scales[i])),
                            mantissas[2 * i + 1]);
    }
    std::int64_t worst = 0;
    std::pair<double, double> worstAt;
    for (const auto& [y, x] : points) {
        const std::int64_t ulps = ulpsApart(gameMath::atan2(y, x), std::atan2(y, x));
        if (ulps > worst) {
            worst = ulps;
            worstAt = {y, x};
        }
    }
    EXPECT_LE(worst, 1) << "atan2(" << worstAt.first << ", " << worstAt.second << ")";
}

constexpr double kPlusInfinity = std::numeric_limits<double>::infinity();
constexpr double kNotANumber = std::numeric_limits<double>::quiet_NaN();

// Zeros keep their sign, infinities and NaN give NaN, as the C library's.
TEST(GameMath, SineAndCosineOfEdgesAreTheCLibrarys) {
    for (double x : {0.0, -0.0, 1e-300, -1e-300, 0x1p-28, -0x1p-28, kPlusInfinity, -kPlusInfinity,
                     kNotANumber}) {
        for (const auto& [ours, library] :
             {std::pair{gameMath::sin(x), std::sin(x)}, std::pair{gameMath::cos(x), std::cos(x)}}) {
            if (std::isnan(library)) {
                EXPECT_TRUE(std::isnan(ours)) << x;
            } else {
                EXPECT_EQ(ours, library) << x;
                EXPECT_EQ(std::signbit(ours), std::signbit(library)) << x;
            }
        }
    }
}

// Beyond the angles that play reaches, still a sine and a cosine.
TEST(GameMath, SineAndCosineFarOutStayWithinOne) {
    for (double x : {2e6, -3.5e7, 1e15, 1e300, -1.7e308}) {
        EXPECT_LE(std::fabs(gameMath::sin(x)), 1) << x;
        EXPECT_LE(std::fabs(gameMath::cos(x)), 1) << x;
        const double s = gameMath::sin(x), c = gameMath::cos(x);
        EXPECT_NEAR(s * s + c * c, 1, 1e-15) << x;
    }
}

// Every quadrant's zeros and infinities, as C defines them.
TEST(GameMath, ArcTangentOfEdgesIsTheCLibrarys) {
    const double edges[] = {0.0,           -0.0,           1.0,        -1.0, 1e-300, -1e300,
                            kPlusInfinity, -kPlusInfinity, kNotANumber};
    for (double y : edges) {
        for (double x : edges) {
            const double ours = gameMath::atan2(y, x), library = std::atan2(y, x);
            if (std::isnan(library)) {
                EXPECT_TRUE(std::isnan(ours)) << y << ", " << x;
            } else {
                EXPECT_LE(ulpsApart(ours, library), 1) << y << ", " << x;
                EXPECT_EQ(std::signbit(ours), std::signbit(library)) << y << ", " << x;
            }
        }
    }
}

}  // namespace
