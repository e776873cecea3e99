#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/replay.h"

// The frames' input, coded a byte at a time:
//   0x00 to 0x7F  n + 1 frames (1 to 128) with no input
//   0x80 to 0xBF  one frame in which the player moved to lane b - 0x80
//   0xC0          play starts in the frame that the next byte codes: 0x00
//                 (no move) or a move, never a longer run of quiet frames
// Each input has one spelling: a run of quiet frames takes as few bytes as
// it can, so a run shorter than 128 is never followed by another run.
// A player on the keys moves a lane or two a second, a byte for the move and
// one for the wait before the next; a drag moves at most once a frame.
namespace replay_code {
inline constexpr std::uint8_t kLongestWait = 128;
inline constexpr std::uint8_t kSteer = 0x80;
inline constexpr int kMostLanes = 64;
inline constexpr std::uint8_t kStart = 0xC0;
}  // namespace replay_code

// Adds frames to a replay's input as they are played.
class ReplayInputWriter {
public:
    explicit ReplayInputWriter(Replay& replay) : replay_(replay) {}
    void add(const FrameInput& input);
    // Writes out the frames with no input that are still counted.
    void flush();
    // Writes them into a copy of the replay, leaving this one as it is.
    void flushInto(Replay& copy) const;

private:
    Replay& replay_;
    std::uint32_t quiet_ = 0;
};

// Reads a replay's input back, frame by frame. The input must have been
// checked (checkReplayInputs) or written by ReplayInputWriter.
class ReplayInputReader {
public:
    explicit ReplayInputReader(const std::vector<std::uint8_t>& inputs) : inputs_(inputs) {}
    [[nodiscard]] FrameInput next();

private:
    const std::vector<std::uint8_t>& inputs_;
    std::size_t at_ = 0;
    std::uint32_t quietLeft_ = 0;
};

// Whether the input is well formed and codes exactly `frames` frames; if not,
// says why.
[[nodiscard]] bool checkReplayInputs(const std::vector<std::uint8_t>& inputs,
                                     std::uint64_t frames, std::string& error);
