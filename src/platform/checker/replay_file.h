#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// How long a pipe, a FIFO or a device may take to give its bytes: a replay
// comes whole from a program that has it, never from one that stalls.
inline constexpr int kLongestReadSeconds = 30;

// Reads at most `most` bytes of the file at `path` ("-" is standard input)
// and stops there, whatever the file is: a regular file, a pipe or a FIFO
// (one that no program has open for writing holds nothing), a device such as
// /dev/zero. Returns false, and says why in a few words, where it cannot be
// read or takes longer than `longestMs` milliseconds.
[[nodiscard]] bool readReplayFile(const std::string& path, std::size_t most,
                                  std::vector<std::uint8_t>& bytes, std::string& error,
                                  int longestMs = kLongestReadSeconds * 1000);
