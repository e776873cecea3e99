#pragma once

#include <cstdint>
#include <string>

// A game's id and seed, from the system's random source: an id no client can
// guess, and a seed nobody chose.
[[nodiscard]] std::string freshGameId();
[[nodiscard]] std::uint32_t freshSeed();
