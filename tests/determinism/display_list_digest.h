#pragma once

#include <cstdint>

#include "view/display_list.h"

// A digest of one frame's picture: its runs in order, and the bits of every
// vertex, circle and rectangle, so that two pictures digest alike only where
// a renderer would be handed the very same numbers.
[[nodiscard]] std::uint64_t displayListDigest(const DisplayList& list);
