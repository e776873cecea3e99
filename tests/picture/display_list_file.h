#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "view/display_list.h"

// Consecutive frames' display lists in a file, so that the desktop and the
// browser draw the very same lists, made once by the desktop's build: the
// picture test compares how the two draw, not how the two compose.
//
// The bytes read the same everywhere: little-endian, floats as their IEEE
// bits. "ZDL1", the picture's width and height and the frame count (u32
// each); then per frame its run count (u32) and each run: its kind (u8: 0
// lines, 1 circles, 2 rectangle), its item count (u32) and the items: a line
// vertex as x, y (f32) and r, g, b, a (u8); a circle as x, y, radius (f32)
// and its outline's r, g, b, a; the rectangle as width, height (f32) and its
// fill's r, g, b, a.
struct RecordedFrames {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<DisplayList> frames;
};

[[nodiscard]] std::vector<std::uint8_t> encodeFrames(const RecordedFrames& recorded);

// Returns false, with the reason in `error`, for bytes that are not a whole
// file of this format; `recorded` is then left unspecified.
[[nodiscard]] bool decodeFrames(const std::uint8_t* bytes, std::size_t size,
                                RecordedFrames& recorded, std::string& error);
