#pragma once

#include <cstddef>
#include <cstdint>

class Game;

// A 64-bit FNV-1a digest, fed field by field. Floating-point values go in as
// their bits, so two games digest alike only where they are alike to the bit.
class Digest {
public:
    void add(const void* bytes, std::size_t size);
    void add(std::uint64_t value) { add(&value, sizeof value); }
    void add(double value);
    void add(float value);

    [[nodiscard]] std::uint64_t value() const { return value_; }

private:
    std::uint64_t value_ = 0xcbf29ce484222325ULL;
};

// Every field of the game's state that the rules play by, the count of its
// random numbers included; not the player's switches (a button held, pause,
// sound), which a frame's rules never read.
[[nodiscard]] std::uint64_t stateDigest(const Game& game);
