/*
 * Turns a Range header into the first and last byte to send, both inclusive. Text it cannot read
 * gives the default Whole, while a readable range that holds no byte of the file gives
 * Unsatisfiable.
 */
#include "platform/scores/byte_range.h"

#include <cstring>
#include <optional>
#include <string_view>

namespace {

// A byte position: decimal digits alone, of at most 18 (no overflow).
std::optional<std::uint64_t> position(std::string_view text) {
    if (text.empty() || text.size() > 18) return std::nullopt;
    std::uint64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return value;
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

}  // namespace

ByteRange readByteRange(const char* header, std::uint64_t size) {
    using Kind = ByteRange::Kind;
    if (header == nullptr) return {};
    std::string_view text(header);
    constexpr std::string_view kUnit = "bytes=";
    if (text.size() < kUnit.size() || strncasecmp(text.data(), kUnit.data(), kUnit.size()) != 0) return {};
    text = trimmed(text.substr(kUnit.size()));
    const std::size_t dash = text.find('-');
    if (dash == std::string_view::npos || text.find(',') != std::string_view::npos) return {};
    const std::string_view from = text.substr(0, dash);
    const std::string_view to = text.substr(dash + 1);
    if (from.empty()) {  // the last N bytes
        const auto count = position(to);
        if (!count) return {};
        if (*count == 0 || size == 0) return {Kind::Unsatisfiable};
        // Of 1000 bytes, "bytes=-200" gives 800 to 999; a count of 1000 or more starts at 0, where
        // the subtraction would wrap.
        return {Kind::Part, *count >= size ? 0 : size - *count, size - 1};
    }
    const auto first = position(from);
    // An open end, as in "bytes=500-", becomes the largest value, which the last line cuts to the
    // file's end.
    const auto last = to.empty() ? std::optional<std::uint64_t>(UINT64_MAX) : position(to);
    if (!first || !last || *last < *first) return {};
    // An empty file stops here too, so size - 1 below cannot wrap.
    if (*first >= size) return {Kind::Unsatisfiable};
    return {Kind::Part, *first, *last >= size ? size - 1 : *last};
}
