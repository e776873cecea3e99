#pragma once

#include <cstdint>

// What a Range header asks of a file of `size` bytes. One range at most is
// served: a header of several ranges, or one that is not a single `bytes=`
// range, is not heeded, and the whole file is answered.
struct ByteRange {
    enum class Kind { Whole, Part, Unsatisfiable };
    Kind kind = Kind::Whole;
    std::uint64_t first = 0;  // for a Part: its first and last byte
    std::uint64_t last = 0;
};

// `header` as sent, or null where there is none.
[[nodiscard]] ByteRange readByteRange(const char* header, std::uint64_t size);
