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
