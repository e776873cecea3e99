/*
 * Converts between bytes and base64url text, six bits to a character. Encoding works on groups of
 * three bytes, while decoding shifts characters into an accumulator and takes out a byte whenever
 * eight bits are there. Empty input gives empty output both ways.
 */
#include "platform/scores/base64url.h"

#include <array>

namespace {

constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

int valueOf(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '-') return 62;
    if (c == '_') return 63;
    return -1;
}

}  // namespace

std::string toBase64url(const std::vector<std::uint8_t>& bytes) {
    std::string text;
    // The exact length, rounded up: 4 bytes give (16 + 2) / 3 = 6 characters.
    text.reserve((bytes.size() * 4 + 2) / 3);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const std::uint32_t group = bytes[i] << 16 | bytes[i + 1] << 8 | bytes[i + 2];
        for (int shift = 18; shift >= 0; shift -= 6) text += kDigits[group >> shift & 63];
    }
    const std::size_t left = bytes.size() - i;
    // One byte left over gives two characters and two give three, with zeros filling the last one.
    // The single byte 255 becomes digits 63 and 48, "_w".
    if (left > 0) {
        const std::uint32_t group = bytes[i] << 16 | (left == 2 ? bytes[i + 1] << 8 : 0);
        text += kDigits[group >> 18 & 63];
        text += kDigits[group >> 12 & 63];
        if (left == 2) text += kDigits[group >> 6 & 63];
    }
    return text;
}

std::optional<std::vector<std::uint8_t>> fromBase64url(const std::string& text) {
    // A lone last character would carry six bits, too few for a byte.
    if (text.size() % 4 == 1) return std::nullopt;
    std::vector<std::uint8_t> bytes;
    bytes.reserve(text.size() * 3 / 4);
    std::uint32_t group = 0;
    int bits = 0;
    for (const char c : text) {
        const int value = valueOf(c);
        if (value < 0) return std::nullopt;
        // At most six bits wait from before, so the 24 kept here are enough, and the mask stops
        // old ones from piling up.
        group = (group << 6 | static_cast<std::uint32_t>(value)) & 0xffffff;
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            // The cast drops bits already used. For "_w" the group is 63 * 64 + 48 = 4080 with 12
            // bits; 4080 >> 4 gives 255 and four zero bits stay. "_x" would leave a 1 there and is
            // refused below.
            bytes.push_back(static_cast<std::uint8_t>(group >> bits));
        }
    }
    // The bits past the last whole byte must be zero, so that one replay has
    // one spelling.
    if ((group & ((1u << bits) - 1)) != 0) return std::nullopt;
    return bytes;
}
