#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/replay.h"

// A replay as bytes: the format of docs/replay-format.md.
inline constexpr std::uint8_t kReplayFormatVersion = 1;

// The most random numbers one frame can draw (the largest tunnel in random
// colours, with a combo and a message running), rounded up: a replay cannot
// have drawn more before its game than a day of such frames.
inline constexpr std::uint64_t kMostDrawsPerFrame = 8000;
inline constexpr std::uint64_t kMostDrawsBefore = kMostReplayFrames * kMostDrawsPerFrame;

// The largest replay: a day of frames, each of them a move.
inline constexpr std::size_t kLargestReplayBytes = kMostReplayFrames * 2 + 64;

[[nodiscard]] std::vector<std::uint8_t> writeReplay(const Replay& replay);

// Reads a replay, checking everything that can be checked without playing it.
// Returns false and says why, in a line a player can read, where the bytes
// are not a replay of this game.
[[nodiscard]] bool readReplay(const std::uint8_t* bytes, std::size_t size, Replay& replay,
                              std::string& error);
