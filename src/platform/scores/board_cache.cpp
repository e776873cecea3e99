#include "platform/scores/board_cache.h"

#include <algorithm>

BoardCache::Board BoardCache::best(std::uint32_t limit) {
    std::unique_lock<std::mutex> lock(mutex_);
    const auto now = std::chrono::steady_clock::now();
    const bool due = changed_ || !known_ || now - readAt_ >= kFresh;
    Board board;
    // One thread asks the database; the others answer the board last read
    // meanwhile, or, with none yet, wait for that one read.
    if (due && !reading_) {
        reading_ = true;
        changed_ = false;
        lock.unlock();
        std::vector<BoardLine> lines;
        const bool read = store_.board(kLongestBoard, lines) == StoreStatus::Ok;
        lock.lock();
        reading_ = false;
        readAt_ = std::chrono::steady_clock::now();
        if (read) {
            lines_ = std::move(lines);
            known_ = true;
        }
        // A database that is down is asked again a moment later, not by
        // every read.
        failed_ = !read;
        readDone_.notify_all();
    } else if (!known_) {
        readDone_.wait(lock, [&] { return !reading_; });
    }
    board.known = known_;
    board.stale = failed_ && known_;
    const std::size_t count = std::min<std::size_t>(limit, lines_.size());
    board.lines.assign(lines_.begin(), lines_.begin() + static_cast<std::ptrdiff_t>(count));
    return board;
}

void BoardCache::changed() {
    const std::lock_guard<std::mutex> lock(mutex_);
    changed_ = true;
}
