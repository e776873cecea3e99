#include "core/random_generator.h"

void RandomGenerator::reseed(std::uint32_t seed) {
    if (seed == 0) seed = 1;
    // The seed is taken as a signed 32-bit word, as glibc does, so seeds of
    // 2^31 and over start from a negative one; division truncates toward zero.
    std::int32_t word = static_cast<std::int32_t>(seed);
    words_[0] = static_cast<std::uint32_t>(word);
    for (int i = 1; i < kWords; ++i) {
        // 16807 * word mod (2^31 - 1), without overflowing 31 bits.
        const std::int64_t hi = word / 127773;
        const std::int64_t lo = word % 127773;
        std::int64_t next = 16807 * lo - 2836 * hi;
        if (next < 0) next += 2147483647;
        word = static_cast<std::int32_t>(next);
        words_[i] = static_cast<std::uint32_t>(word);
    }
    front_ = kSeparation;
    rear_ = 0;
    for (int i = 0; i < 10 * kWords; ++i) next();
    drawn_ = 0;
}

int RandomGenerator::next() {
    words_[front_] += words_[rear_];
    const std::uint32_t value = words_[front_] >> 1;
    front_ = (front_ + 1) % kWords;
    rear_ = (rear_ + 1) % kWords;
    ++drawn_;
    return static_cast<int>(value);
}

namespace {

// The numbers obey s[m + 31] = s[m + 28] + s[m] (mod 2^32): a number far
// ahead is a sum of the 31 held now, with the coefficients of x^k modulo
// x^31 - x^28 - 1. Polynomials here are their 31 coefficients, lowest first.
using Coefficients = std::array<std::uint32_t, 31>;

Coefficients multiplyModulo(const Coefficients& a, const Coefficients& b) {
    std::array<std::uint32_t, 61> product{};
    for (int i = 0; i < 31; ++i) {
        for (int j = 0; j < 31; ++j) product[i + j] += a[i] * b[j];
    }
    for (int degree = 60; degree >= 31; --degree) {
        product[degree - 3] += product[degree];
        product[degree - 31] += product[degree];
    }
    Coefficients reduced;
    for (int i = 0; i < 31; ++i) reduced[i] = product[i];
    return reduced;
}

Coefficients timesX(const Coefficients& a) {
    Coefficients shifted{};
    for (int i = 30; i > 0; --i) shifted[i] = a[i - 1];
    shifted[28] += a[30];
    shifted[0] += a[30];
    return shifted;
}

}  // namespace

void RandomGenerator::discard(std::uint64_t count) {
    // A short way is quicker walked.
    constexpr std::uint64_t kWalked = 4096;
    if (count <= kWalked) {
        for (std::uint64_t i = 0; i < count; ++i) next();
        return;
    }
    Coefficients power{};  // x^count
    power[0] = 1;
    Coefficients square{};
    square[1] = 1;
    for (std::uint64_t rest = count; rest != 0; rest >>= 1) {
        if (rest & 1) power = multiplyModulo(power, square);
        square = multiplyModulo(square, square);
    }
    // The word at front_ is the oldest of the 31 held, the one before it the newest.
    Coefficients held;
    for (int i = 0; i < kWords; ++i) held[i] = words_[(front_ + i) % kWords];
    for (int k = 0; k < kWords; ++k) {
        std::uint32_t word = 0;
        for (int i = 0; i < kWords; ++i) word += power[i] * held[i];
        words_[(front_ + k) % kWords] = word;
        power = timesX(power);
    }
    drawn_ += count;
}
