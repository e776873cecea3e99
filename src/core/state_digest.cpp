/*
 * Boils the game's state down to one 64-bit number, for telling whether two runs agree. The values
 * pass through the byte loop in turn, and every step builds on the one before, so adding, dropping
 * or reordering a field breaks the match with digests already recorded.
 */
#include "core/state_digest.h"

#include <cstring>

#include "core/game.h"

void Digest::add(const void* bytes, std::size_t size) {
    const auto* byte = static_cast<const unsigned char*>(bytes);
    for (std::size_t i = 0; i < size; ++i) {
        value_ ^= byte[i];
        value_ *= 0x100000001b3ULL;
    }
}

void Digest::add(double value) {
    std::uint64_t bits;
    // Hashing the bits tells apart values that compare equal, such as 0.0 and -0.0.
    std::memcpy(&bits, &value, sizeof bits);
    add(bits);
}

void Digest::add(float value) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    add(static_cast<std::uint64_t>(bits));
}

namespace {

// Every int the game holds, in one fixed order; the signed values go in as
// their 64-bit two's complement.
void addInts(Digest& digest, std::initializer_list<long long> values) {
    for (long long value : values) digest.add(static_cast<std::uint64_t>(value));
}

}  // namespace

std::uint64_t stateDigest(const Game& g) {
    Digest digest;
    addInts(digest, {g.lanePattern, g.patternTick, g.randomColors, g.tunnelRed, g.tunnelGreen,
                     g.tunnelBlue, g.wobbleEnabled, g.wobblePhase, g.breathPhase, g.laneCount,
                     g.ringCount, g.cannonForward, g.playerLane, g.lives, g.shield,
                     g.score, g.regenTicks, g.combo, g.fadeAlpha, g.pulsePhase, g.fireCooldown,
                     g.shotsThisLevel, g.level, g.messageTimer, g.started});
    for (double value : {g.scaleX, g.scaleY, g.rotation, g.rotationSpeed, g.innerRadius,
                         g.innerRadiusTarget, g.cannonPos, g.cannonTarget, g.shotSpeed,
                         g.fireInterval}) {
        digest.add(value);
    }
    // The cast selects the integer overload; a bare int would be ambiguous between it, double and
    // float.
    for (int height : g.profile) digest.add(static_cast<std::uint64_t>(height));
    // The count goes in before the shots, and the length before the message, so that fields of
    // varying length cannot run together.
    digest.add(static_cast<std::uint64_t>(g.shots.size()));
    for (const Shot& shot : g.shots) {
        digest.add(shot.depth);
        digest.add(shot.lane);
    }
    digest.add(static_cast<std::uint64_t>(g.message.size()));
    digest.add(g.message.data(), g.message.size());
    digest.add(g.random.drawn());
    return digest.value();
}
