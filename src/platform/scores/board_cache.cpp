#include "platform/scores/board_cache.h"

#include <algorithm>

BoardCache::Board BoardCache::best(std::uint32_t limit) {
    const std::lock_guard<std::mutex> lock(mutex_);
    Board board;
    const auto now = std::chrono::steady_clock::now();
    if (changed_ || !known_ || now - readAt_ >= kFresh) {
        std::vector<BoardLine> lines;
        if (store_.board(kLongestBoard, lines) == StoreStatus::Ok) {
            lines_ = std::move(lines);
            known_ = true;
            changed_ = false;
            readAt_ = now;
        } else {
            // Waits a moment before asking a database that is down again.
            board.stale = known_;
            changed_ = false;
            readAt_ = now;
        }
    }
    board.known = known_;
    const std::size_t count = std::min<std::size_t>(limit, lines_.size());
    board.lines.assign(lines_.begin(), lines_.begin() + static_cast<std::ptrdiff_t>(count));
    return board;
}

void BoardCache::changed() {
    const std::lock_guard<std::mutex> lock(mutex_);
    changed_ = true;
}
