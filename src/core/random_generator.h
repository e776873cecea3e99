#pragma once

#include <array>
#include <cstdint>

// The game's random numbers, owned by the game rather than the C library, so
// that every platform draws the same ones: exactly the numbers that glibc's
// rand() gives after srand(seed), for every seed (an additive feedback
// generator over 31 words, seeded through 16807 x mod (2^31 - 1), its first
// 310 numbers thrown away). The count of numbers given since the seed lets
// a game be reached again from the seed alone.
class RandomGenerator {
public:
    // As glibc, a seed of 0 acts as 1.
    explicit RandomGenerator(std::uint32_t seed = 1) { reseed(seed); }

    void reseed(std::uint32_t seed);

    // The next number, from 0 to 2^31 - 1, as rand() gives it.
    int next();

    // Moves on as `count` calls of next() would, without taking as long.
    void discard(std::uint64_t count);

    // The numbers given since the last seed.
    [[nodiscard]] std::uint64_t drawn() const { return drawn_; }

private:
    static constexpr int kWords = 31;
    static constexpr int kSeparation = 3;

    std::array<std::uint32_t, kWords> words_{};
    int front_ = kSeparation;
    int rear_ = 0;
    std::uint64_t drawn_ = 0;
};
