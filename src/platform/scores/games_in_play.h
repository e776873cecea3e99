#pragma once

#include <mutex>
#include <set>
#include <string>

// The ids whose submissions this server has in hand, from the look-up of
// their seed to their answer: a second submission of one of them meanwhile
// is turned away, so that sending one game many times at once plays it once.
class GamesInPlay {
  public:
    // Holds an id for as long as it lives, where no other holds it.
    class Hold {
      public:
        Hold(GamesInPlay& games, std::string id);
        ~Hold();
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;
        // Whether the id was free, and is now held here.
        explicit operator bool() const { return held_; }

      private:
        GamesInPlay& games_;
        const std::string id_;
        bool held_ = false;
    };

  private:
    std::mutex lock_;
    std::set<std::string> ids_;
};
