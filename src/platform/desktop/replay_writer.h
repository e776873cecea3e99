#pragma once

#include <condition_variable>
#include <ctime>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/replay.h"
#include "platform/desktop/replay_files.h"

// Writes the games to keep on a thread of its own, so that a disk that takes
// its time to flush never holds up a frame.
class ReplayWriter {
  public:
    explicit ReplayWriter(ReplayFolder folder);
    ~ReplayWriter();
    ReplayWriter(const ReplayWriter&) = delete;
    ReplayWriter& operator=(const ReplayWriter&) = delete;

    // A game that ended at `ended`, to be written.
    void keep(Replay replay, std::time_t ended);

    // Waits until every game handed over is written. Returns a line for
    // each that could not be, saying why.
    [[nodiscard]] std::vector<std::string> finish();

  private:
    void writeAll();

    ReplayFolder folder_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::pair<Replay, std::time_t>> waiting_;
    std::vector<std::string> failures_;
    bool closing_ = false;
    std::thread thread_;  // last: it starts once everything it uses is made
};
