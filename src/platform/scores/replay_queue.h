#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// The threads that play submitted replays, and the few replays that may wait
// for one: a submission beyond them is turned away at once rather than kept
// waiting behind an unbounded backlog.
class ReplayQueue {
  public:
    ReplayQueue(std::size_t threads, std::size_t waiting);
    // Lets the replays in hand finish, then joins the threads.
    ~ReplayQueue();
    ReplayQueue(const ReplayQueue&) = delete;
    ReplayQueue& operator=(const ReplayQueue&) = delete;

    // Runs `job` on one of the threads, and returns once it has run. Returns
    // false at once, without running it, where every thread is busy and the
    // waiting places are taken.
    [[nodiscard]] bool run(const std::function<void()>& job);
    // Replays waiting for a thread now.
    [[nodiscard]] std::size_t waiting();

  private:
    struct Entry {
        const std::function<void()>* job;
        bool done = false;
    };
    void work();

    const std::size_t threads_;
    const std::size_t waiting_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable finished_;
    std::deque<Entry*> queue_;
    std::size_t busy_ = 0;
    bool stopping_ = false;
    std::vector<std::thread> workers_;
};
