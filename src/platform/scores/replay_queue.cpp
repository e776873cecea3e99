/*
 * Runs jobs on a fixed set of threads while their submitters block. run queues a pointer to an
 * entry on its own stack, a worker takes it, runs the job unlocked and marks it done, and run
 * returns.
 */
#include "platform/scores/replay_queue.h"

#include <algorithm>

ReplayQueue::ReplayQueue(std::size_t threads, std::size_t waiting)
    : threads_(std::max<std::size_t>(1, threads)), waiting_(waiting) {
    for (std::size_t i = 0; i < threads_; ++i) workers_.emplace_back([this] { work(); });
}

ReplayQueue::~ReplayQueue() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& worker : workers_) worker.join();
}

bool ReplayQueue::run(const std::function<void()>& job) {
    Entry entry{&job};
    std::unique_lock<std::mutex> lock(mutex_);
    const std::size_t idle = threads_ - busy_;
    // Queued entries that idle threads have yet to pick up do not use waiting places: with 2
    // threads, 1 busy, and 3 places, up to 4 may be queued.
    if (stopping_ || queue_.size() >= idle + waiting_) return false;
    queue_.push_back(&entry);
    wake_.notify_one();
    finished_.wait(lock, [&] { return entry.done; });
    return true;
}

std::size_t ReplayQueue::waiting() {
    const std::lock_guard<std::mutex> lock(mutex_);
    return queue_.size();
}

void ReplayQueue::work() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
        // Stopping ends a worker only once the queue is empty.
        if (queue_.empty()) return;
        Entry* entry = queue_.front();
        queue_.pop_front();
        ++busy_;
        lock.unlock();
        // A job that throws must still wake its submitter.
        try {
            (*entry->job)();
        } catch (...) {
        }
        lock.lock();
        --busy_;
        entry->done = true;
        // Submitters share one condition, so waking just one could wake the wrong one.
        finished_.notify_all();
    }
}
