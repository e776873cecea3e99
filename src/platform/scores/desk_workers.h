#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// Threads for the calls that wait (a replay played, the database written or
// read), so that the threads serving connections never do: a bounded queue
// of calls, each run once a thread is free.
class DeskWorkers {
  public:
    DeskWorkers(unsigned threads, std::size_t waiting);
    ~DeskWorkers();
    DeskWorkers(const DeskWorkers&) = delete;
    DeskWorkers& operator=(const DeskWorkers&) = delete;

    // False where the queue is full: the call is not taken.
    [[nodiscard]] bool post(std::function<void()> call);
    // How many calls are waiting or running.
    [[nodiscard]] std::size_t inHand();
    // No call taken from now on; returns once every call taken has run.
    void finish();

  private:
    void work();

    const std::size_t waiting_;
    std::mutex mutex_;
    std::condition_variable ready_;
    std::condition_variable idle_;
    std::deque<std::function<void()>> calls_;
    std::size_t running_ = 0;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};
