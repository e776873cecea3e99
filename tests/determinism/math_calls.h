#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

#include "core/game_math.h"

// The functions of game_math.h by name, and each evaluated on one call's
// arguments, as the C library computes it and as the game does, the result
// as its bits (a float's in the low 32).
namespace mathCalls {

// One call's arguments as their bits, as the files hold them; a function of
// one argument has 0 for the second.
struct Arguments {
    std::uint64_t x;
    std::uint64_t y;
};

inline constexpr const char* kNames[gameMath::kCallCount] = {
    "cos",        "sin",   "cos_float", "sin_float", "atan2",    "fmod",          "fabs",
    "fabs_float", "floor", "round",     "trunc",     "isfinite", "isfinite_float"};

[[nodiscard]] inline std::uint64_t bitsOf(double value) {
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}
[[nodiscard]] inline std::uint64_t bitsOf(float value) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}
[[nodiscard]] inline double valueOf(std::uint64_t bits) {
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Arguments noted as doubles; a float's converts back exactly.
template <bool Library>
[[nodiscard]] std::uint64_t evaluate(gameMath::Call call, double x, double y) {
    using gameMath::Call;
    const auto f = static_cast<float>(x);
    switch (call) {
        case Call::Cos:
            return bitsOf(Library ? std::cos(x) : gameMath::cos(x));
        case Call::Sin:
            return bitsOf(Library ? std::sin(x) : gameMath::sin(x));
        case Call::CosFloat:
            return bitsOf(Library ? std::cos(f) : gameMath::cos(f));
        case Call::SinFloat:
            return bitsOf(Library ? std::sin(f) : gameMath::sin(f));
        case Call::Atan2:
            return bitsOf(Library ? std::atan2(x, y) : gameMath::atan2(x, y));
        case Call::Fmod:
            return bitsOf(Library ? std::fmod(x, y) : gameMath::fmod(x, y));
        case Call::Fabs:
            return bitsOf(Library ? std::fabs(x) : gameMath::fabs(x));
        case Call::FabsFloat:
            return bitsOf(Library ? std::fabs(f) : gameMath::fabs(f));
        case Call::Floor:
            return bitsOf(Library ? std::floor(x) : gameMath::floor(x));
        case Call::Round:
            return bitsOf(Library ? std::round(x) : gameMath::round(x));
        case Call::Trunc:
            return bitsOf(Library ? std::trunc(x) : gameMath::trunc(x));
        case Call::IsFinite:
            return Library ? std::isfinite(x) : gameMath::isfinite(x);
        case Call::IsFiniteFloat:
            return Library ? std::isfinite(f) : gameMath::isfinite(f);
    }
    return 0;
}

}  // namespace mathCalls
