#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/scores/score_store.h"

// The best games as last read: board reads within a moment of each other
// share one query, and where the database cannot be read, the board last
// read is still answered.
class BoardCache {
  public:
    static constexpr std::uint32_t kLongestBoard = 100;

    explicit BoardCache(ScoreStore& store) : store_(store) {}

    struct Board {
        bool known = false;  // false: never read, and the database cannot be
        bool stale = false;  // read from an earlier query, the database down
        std::vector<BoardLine> lines;
    };
    [[nodiscard]] Board best(std::uint32_t limit);
    // A game was ranked here: the next read asks the database.
    void changed();

  private:
    // Ranked by other processes sharing the database, a game shows this late.
    static constexpr std::chrono::milliseconds kFresh{1000};

    ScoreStore& store_;
    std::mutex mutex_;
    std::condition_variable readDone_;
    std::vector<BoardLine> lines_;
    bool known_ = false;
    bool changed_ = true;
    bool reading_ = false;
    bool failed_ = false;  // the last read did not come
    std::chrono::steady_clock::time_point readAt_;
};
