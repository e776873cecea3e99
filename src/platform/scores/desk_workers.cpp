/*
 * Runs posted calls on a fixed set of threads, oldest first. A call moves from the queue to the
 * running count under one lock, so the two together cover all work not yet done.
 */
#include "platform/scores/desk_workers.h"

DeskWorkers::DeskWorkers(unsigned threads, std::size_t waiting) : waiting_(waiting) {
    for (unsigned i = 0; i < threads; ++i) threads_.emplace_back([this] { work(); });
}

DeskWorkers::~DeskWorkers() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    ready_.notify_all();
    for (std::thread& thread : threads_) thread.join();
}

bool DeskWorkers::post(std::function<void()> call) {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        // Only calls still waiting count against the bound, not those running.
        if (stopping_ || calls_.size() >= waiting_) return false;
        calls_.push_back(std::move(call));
    }
    ready_.notify_one();
    return true;
}

std::size_t DeskWorkers::inHand() {
    const std::lock_guard<std::mutex> lock(mutex_);
    return calls_.size() + running_;
}

void DeskWorkers::finish() {
    std::unique_lock<std::mutex> lock(mutex_);
    stopping_ = true;
    // Idle workers sleep on after this; the destructor wakes and joins them.
    idle_.wait(lock, [&] { return calls_.empty() && running_ == 0; });
}

void DeskWorkers::work() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        ready_.wait(lock, [&] { return stopping_ || !calls_.empty(); });
        // Calls already taken are run even when stopping: each holds a
        // connection that waits for its answer.
        if (calls_.empty()) return;
        std::function<void()> call = std::move(calls_.front());
        calls_.pop_front();
        // Counted before the lock is let go, so finish cannot take an empty queue for finished
        // work.
        ++running_;
        // Run without the lock, so that other calls can be posted and run meanwhile.
        lock.unlock();
        call();
        lock.lock();
        if (--running_ == 0 && calls_.empty()) idle_.notify_all();
    }
}
