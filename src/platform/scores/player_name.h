#pragma once

#include <string>

// A name on the board is drawn in the game's own font: 1 to 12 of the
// lower-case letters, the digits, the space and "!". Empty where `name` is
// one, else why not, in plain words.
[[nodiscard]] std::string whyNotAName(const std::string& name);

inline constexpr std::size_t kLongestName = 12;
