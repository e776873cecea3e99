/*
 * Moves finished games from the thread that plays to one writing thread, through a queue guarded
 * by a mutex. keep() appends and wakes that thread, writeAll() takes games in the order they came,
 * and finish() closes the queue, joins the thread and hands back the failures it gathered.
 */
#include "platform/desktop/replay_writer.h"

ReplayWriter::ReplayWriter(ReplayFolder folder)
    : folder_(std::move(folder)), thread_([this] { writeAll(); }) {}

ReplayWriter::~ReplayWriter() { static_cast<void>(finish()); }

void ReplayWriter::keep(Replay replay, std::time_t ended) {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        waiting_.emplace_back(std::move(replay), ended);
    }
    wake_.notify_one();
}

std::vector<std::string> ReplayWriter::finish() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        closing_ = true;
    }
    wake_.notify_one();
    if (thread_.joinable()) thread_.join();
    // After the join no writer is left to touch failures_, so no lock is taken. A second call
    // returns an empty list.
    return std::exchange(failures_, {});
}

void ReplayWriter::writeAll() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return closing_ || !waiting_.empty(); });
        // Closing alone does not end the loop: games still queued are written first.
        if (waiting_.empty()) return;
        const std::pair<Replay, std::time_t> next = std::move(waiting_.front());
        waiting_.pop_front();
        // The write runs unlocked, so keep() can append while the disk works.
        lock.unlock();
        std::string error;
        const bool written = folder_.write(next.first, next.second, error);
        lock.lock();
        if (!written) {
            failures_.push_back("could not keep a game of score " +
                                std::to_string(next.first.finalScore) + " in " + folder_.path() +
                                ": " + error);
        }
    }
}
