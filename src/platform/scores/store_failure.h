#pragma once

#include <mutex>
#include <string>

#include "platform/scores/score_store.h"

// A store's last failure, noted by any of its calls and read for the log.
class LastFailure {
  public:
    // Notes why `action` failed, and gives the call its answer.
    StoreStatus note(const char* action, const std::string& why) {
        std::lock_guard<std::mutex> lock(lock_);
        text_ = std::string(action) + ": " + why;
        return StoreStatus::Unavailable;
    }

    [[nodiscard]] std::string text() const {
        std::lock_guard<std::mutex> lock(lock_);
        return text_;
    }

  private:
    mutable std::mutex lock_;
    std::string text_;
};
