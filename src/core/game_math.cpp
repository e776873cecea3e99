#include "core/game_math.h"

#include <cstddef>
#include <cstdint>
#include <limits>

// Plain double arithmetic alone (no library call but exact ones, no fused
// multiply-add: -ffp-contract=off), so that every build computes the same
// bits. Within about an ulp of a correctly rounded result.

namespace {

constexpr double kNotANumber = std::numeric_limits<double>::quiet_NaN();

// pi/2 in three parts: the first two of 33 bits, so that n times either is
// exact for |n| < 2^20, and the rest.
constexpr double kHalfPi1 = 0x1.921fb544p+0;
constexpr double kHalfPi2 = 0x1.0b4611a6p-34;
constexpr double kHalfPi3 = 0x1.3198a2e037073p-69;
constexpr double kTwoOverPi = 0x1.45f306dc9c883p-1;
// Beyond this the first two parts' products are no longer exact.
constexpr double kReducedExactlyBelow = 0x1p20 * kHalfPi1;
constexpr double kTwoPi = 0x1.921fb54442d18p+2;

// pi/2 and pi as a double and the rest.
constexpr double kHalfPiHigh = 0x1.921fb54442d18p+0;
constexpr double kHalfPiLow = 0x1.1a62633145c07p-54;
constexpr double kPiHigh = 0x1.921fb54442d18p+1;
constexpr double kPiLow = 0x1.1a62633145c07p-53;

// Adding then taking away 1.5 * 2^52 rounds to the nearest whole number
// (below 2^51 in size).
constexpr double kRoundingShift = 0x1.8p52;

// An angle as the sum of a double and a much smaller correction.
struct Reduced {
    double high;
    double low;
    std::int64_t quadrant;  // the angle was high + low + quadrant * pi/2
};

Reduced reduce(double x) {
    if (!(x > -kReducedExactlyBelow && x < kReducedExactlyBelow)) {
        // Far beyond any angle of play (a day of play turns the tunnel
        // through under 300,000 radians): whole turns of the double nearest
        // 2 pi taken off first, exactly, which keeps the result the same
        // everywhere, if not accurate.
        x = std::fmod(x, kTwoPi);
    }
    const double n = (x * kTwoOverPi + kRoundingShift) - kRoundingShift;
    const double first = x - n * kHalfPi1;  // exact
    const double second = n * kHalfPi2;     // exact
    double high = first - second;
    double low = ((first - high) - second) - n * kHalfPi3;
    const double sum = high + low;
    low = (high - sum) + low;
    high = sum;
    return {high, low, static_cast<std::int64_t>(n)};
}

// A value as a double and a much smaller rest, kept apart while they are
// added, so that the sum is rounded once.
struct TwoPart {
    double high;
    double low;
};

// a - b, where a is the larger: the rounding of the highs goes to the rest.
TwoPart minus(TwoPart a, TwoPart b) {
    const double high = a.high - b.high;
    return {high, ((a.high - high) - b.high) + (a.low - b.low)};
}

// a * b exactly, as high + low (Dekker's product over Veltkamp's halves, for
// factors far from overflow and underflow).
TwoPart exactProduct(double a, double b) {
    const auto halves = [](double v) {
        const double c = 134217729.0 * v;  // 2^27 + 1
        const double high = c - (c - v);
        return TwoPart{high, v - high};
    };
    const TwoPart x = halves(a), y = halves(b);
    const double p = a * b;
    return {p, (((x.high * y.high - p) + x.high * y.low) + x.low * y.high) + x.low * y.low};
}

// c[0] + c[1] z + c[2] z^2 + ..., by Horner's rule.
template <std::size_t N>
double polynomial(double z, const double (&c)[N]) {
    double sum = c[N - 1];
    for (std::size_t i = N - 1; i-- > 0;) sum = sum * z + c[i];
    return sum;
}

// sin(x + lo) and cos(x + lo) for |x| <= pi/4 and lo far below x's last
// bit: their Taylor series, whose next terms at pi/4 lie below 1e-18.
constexpr double kSineTerms[] = {
    -1.0 / 6,        1.0 / 120,        -1.0 / 5040,          1.0 / 362880,
    -1.0 / 39916800, 1.0 / 6227020800, -1.0 / 1307674368000, 1.0 / 355687428096000};
constexpr double kCosineTerms[] = {1.0 / 24,
                                   -1.0 / 720,
                                   1.0 / 40320,
                                   -1.0 / 3628800,
                                   1.0 / 479001600,
                                   -1.0 / 87178291200,
                                   1.0 / 20922789888000,
                                   -1.0 / 6402373705728000,
                                   1.0 / 2432902008176640000};

double sineKernel(double x, double lo) {
    const double z = x * x;
    return x + (x * z * polynomial(z, kSineTerms) + lo * (1 - 0.5 * z));
}

double cosineKernel(double x, double lo) {
    const double z = x * x;
    const double q = polynomial(z, kCosineTerms);
    // 1 - x^2/2 rounded, and what its roundings lost, kept apart.
    const TwoPart square = exactProduct(x, x);
    const double half = 0.5 * square.high;
    const double w = 1 - half;
    return w + (((1 - w) - half) + (z * z * q - (0.5 * square.low + x * lo)));
}

// atan(k/8), k = 0..8, as a double and the rest.
constexpr double kAtanHigh[9] = {
    0.0,
    0x1.fd5ba9aac2f6ep-4,
    0x1.f5b75f92c80ddp-3,
    0x1.6f61941e4def1p-2,
    0x1.dac670561bb4fp-2,
    0x1.1e00babdefeb4p-1,
    0x1.4978fa3269ee1p-1,
    0x1.700a7c5784634p-1,
    0x1.921fb54442d18p-1,
};
constexpr double kAtanLow[9] = {
    0.0,
    -0x1.cd37686760c17p-59,
    0x1.8ab6e3cf7afbdp-57,
    -0x1.c63aae6f6e918p-56,
    0x1.a2b7f222f65e2p-56,
    -0x1.928df287a668fp-58,
    0x1.2419a87f2a458p-56,
    -0x1.8c34d25aadef6p-56,
    0x1.1a62633145c07p-55,
};

constexpr double kArcTangentTerms[] = {-1.0 / 3,  1.0 / 5,  -1.0 / 7, 1.0 / 9,
                                       -1.0 / 11, 1.0 / 13, -1.0 / 15};

// atan(t) for 0 <= t <= 1, t being the quotient n / d rounded:
// atan(c) for the nearest c = k/8, plus atan of what is left,
// u = (t - c) / (1 + t c), at most 1/16 in size, whose series' next term
// lies below 1e-21. The roundings of t and of u are each put right to first
// order: an error e in t moves atan(t) by e / (1 + t^2).
TwoPart arcTangentOfQuotient(double n, double d) {
    const double t = n / d;
    double tRest = 0;
    if (d < 0x1p500 && n > 0x1p-500) {
        const TwoPart back = exactProduct(t, d);
        tRest = ((n - back.high) - back.low) / d;
    }
    const int k = static_cast<int>(t * 8 + 0.5);
    const double c = k / 8.0;
    const double over = t - c;  // exact: t lies within 1/16 of c
    const TwoPart tc = exactProduct(t, c);
    const double under = 1 + tc.high;
    const double underRest = ((1 - under) + tc.high) + tc.low;
    const double u = over / under;
    const TwoPart back = exactProduct(u, under);
    const double uRest = (((over - back.high) - back.low) - u * underRest) / under;
    const double z = u * u;
    const double p = polynomial(z, kArcTangentTerms);
    const double rest = kAtanLow[k] + ((uRest + tRest / (1 + t * t)) + u * z * p);
    // atan(c) + u, whose rounding goes to the rest (atan(c) is 0 or larger than u).
    const double high = kAtanHigh[k] + u;
    return {high, ((kAtanHigh[k] - high) + u) + rest};
}

}  // namespace

double gameMath::computeSin(double x) {
    if (!std::isfinite(x)) return kNotANumber;
    if (std::fabs(x) < 0x1p-27) return x;  // sin x rounds to x, and -0 stays -0
    const Reduced r = reduce(x);
    switch (r.quadrant & 3) {
        case 0:
            return sineKernel(r.high, r.low);
        case 1:
            return cosineKernel(r.high, r.low);
        case 2:
            return -sineKernel(r.high, r.low);
        default:
            return -cosineKernel(r.high, r.low);
    }
}

double gameMath::computeCos(double x) {
    if (!std::isfinite(x)) return kNotANumber;
    if (std::fabs(x) < 0x1p-27) return 1;  // cos x rounds to 1
    const Reduced r = reduce(x);
    switch (r.quadrant & 3) {
        case 0:
            return cosineKernel(r.high, r.low);
        case 1:
            return -sineKernel(r.high, r.low);
        case 2:
            return -cosineKernel(r.high, r.low);
        default:
            return sineKernel(r.high, r.low);
    }
}

float gameMath::computeSin(float x) {
    return static_cast<float>(computeSin(static_cast<double>(x)));
}

float gameMath::computeCos(float x) {
    return static_cast<float>(computeCos(static_cast<double>(x)));
}

double gameMath::computeAtan2(double y, double x) {
    if (std::isnan(x) || std::isnan(y)) return kNotANumber;
    const double across = std::fabs(x), up = std::fabs(y);
    // The angle of (across, up), in the first quadrant.
    TwoPart a;
    if (up == 0) {
        a = {0, 0};
    } else if (across == 0 || (std::isinf(up) && !std::isinf(across))) {
        a = {kHalfPiHigh, kHalfPiLow};
    } else if (std::isinf(up)) {
        a = {kHalfPiHigh / 2, kHalfPiLow / 2};
    } else if (up <= across) {
        a = arcTangentOfQuotient(up, across);
    } else {
        a = minus({kHalfPiHigh, kHalfPiLow}, arcTangentOfQuotient(across, up));
    }
    // Pointing left: the angle from the other side.
    if (std::signbit(x)) a = minus({kPiHigh, kPiLow}, a);
    return std::copysign(a.high + a.low, y);
}
