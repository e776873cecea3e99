/*
 * Draws ids and seeds from the kernel's random source, and throws rather than return a value that
 * is only partly filled.
 */
#include "platform/scores/fresh_games.h"

#include <sys/random.h>

#include <array>
#include <cerrno>
#include <stdexcept>

namespace {

void fill(void* bytes, std::size_t size) {
    auto* at = static_cast<unsigned char*>(bytes);
    while (size > 0) {
        // May give fewer bytes than asked or be interrupted by a signal, hence the loop.
        const ssize_t got = getrandom(at, size, 0);
        if (got < 0) {
            if (errno == EINTR) continue;
            throw std::runtime_error("the system's random source cannot be read");
        }
        at += got;
        size -= static_cast<std::size_t>(got);
    }
}

}  // namespace

std::string freshGameId() {
    std::array<unsigned char, 16> bytes{};
    fill(bytes.data(), bytes.size());
    static constexpr char kHex[] = "0123456789abcdef";
    std::string id;
    for (const unsigned char byte : bytes) {
        // High four bits first: 0xA7 becomes "a7", so 16 bytes make 32 characters.
        id += kHex[byte >> 4];
        id += kHex[byte & 15];
    }
    return id;
}

std::uint32_t freshSeed() {
    std::uint32_t seed = 0;
    fill(&seed, sizeof(seed));
    return seed;
}
