#pragma once

#include <chrono>
#include <cstdint>
#include <ctime>
#include <functional>
#include <string>

#include "core/replay.h"

// The name a game is kept under: the local time it ended and its score, as
// zelmur-2026-12-19-114233-score-1234.zlmr.
[[nodiscard]] std::string replayFileName(const std::tm& ended, std::uint32_t score);

// The steps of writing one file, in order: a temporary file made, the
// replay's bytes in it, on the disk, and given its name.
enum class WriteStep { Opened, Written, Synced, Named };
using WriteStepWatch = std::function<void(WriteStep)>;

// A folder that games are kept in. Each file is written whole or not at all:
// into a temporary file of its own, flushed to the disk, then renamed, so a
// game killed while it writes leaves at most a temporary file (hidden,
// .zelmur-*.part), never a replay cut short. A name already taken, by a game
// that ended in the same second with the same score, is never overwritten:
// the next game gets "-2" after its score, and so on.
class ReplayFolder {
  public:
    // Checks that `path` is a folder the game can write into (by making a
    // file there and removing it), and removes the temporary files that a
    // game killed while writing left there over an hour ago. Returns false,
    // with the reason in `error`, where it cannot be written into.
    [[nodiscard]] bool open(const std::string& path, std::string& error);

    // Writes the replay of a game that ended at `ended`. Returns false, with
    // the reason, where the file could not be written; nothing is left then.
    [[nodiscard]] bool write(const Replay& replay, std::time_t ended, std::string& error);

    // The path of the last file written.
    [[nodiscard]] const std::string& lastWritten() const { return lastWritten_; }
    [[nodiscard]] const std::string& path() const { return path_; }

    // For tests that stop the game between the steps of a write.
    void watchSteps(WriteStepWatch watch) { watch_ = std::move(watch); }

  private:
    // A new temporary file in the folder, open for writing; -1 with errno
    // where none can be made.
    int makeTemporary(std::string& name);
    void step(WriteStep step) const {
        if (watch_) watch_(step);
    }

    std::string path_;
    std::string lastWritten_;
    unsigned temporaries_ = 0;
    WriteStepWatch watch_;
};

// How long a pipe or a device may keep the game waiting for a replay's bytes.
inline constexpr std::chrono::milliseconds kLongestReplayRead{5000};

// Reads a replay file: never more than kLargestReplayBytes + 1 bytes, so a
// device that never ends (/dev/zero) is refused as too large, and from a
// pipe or a device for at most `longest`, so one that never ends and never
// writes is given up. Returns false with the reason, in a line a player can
// read, where the file cannot be read or holds no replay of this game.
[[nodiscard]] bool readReplayFile(const std::string& path, Replay& replay, std::string& error,
                                  std::chrono::milliseconds longest = kLongestReplayRead);
