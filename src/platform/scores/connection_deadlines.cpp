/*
 * Cuts off connections that pass their deadline, by one watcher thread that scans them all about
 * every 100 milliseconds. The mutex guards the map, the sockets and the cut marks; pausing and
 * restarting touch only a deadline's atomics, so they need no lock.
 */
#include "platform/scores/connection_deadlines.h"

#include <sys/socket.h>

// The watcher is the last member declared, so the mutex, the map and the flag exist before its
// thread uses them.
ConnectionDeadlines::ConnectionDeadlines(std::chrono::duration<double> longest)
    : longest_(std::chrono::duration_cast<Clock::duration>(longest)), watcher_([this] { watch(); }) {}

ConnectionDeadlines::~ConnectionDeadlines() {
    {
        // Set under the lock, so the watcher cannot miss the notice between testing the flag and
        // going to sleep.
        const std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    stop_.notify_all();
    watcher_.join();
}

ConnectionDeadlines::Deadline* ConnectionDeadlines::opened(const void* connection, int socket) {
    const std::lock_guard<std::mutex> lock(mutex_);
    // An entry already under this key is reused, so every field is set afresh below.
    Deadline& deadline = connections_.try_emplace(connection).first->second;
    deadline.socket_ = socket;
    deadline.cut_ = false;
    deadline.paused_.store(false);
    deadline.at_.store((Clock::now() + longest_).time_since_epoch().count());
    return &deadline;
}

bool ConnectionDeadlines::closed(const void* connection) {
    // The lock keeps the entry from vanishing in the middle of a scan; once it is erased, the
    // watcher no longer touches its socket.
    const std::lock_guard<std::mutex> lock(mutex_);
    const auto found = connections_.find(connection);
    if (found == connections_.end()) return false;
    const bool cut = found->second.cut_;
    connections_.erase(found);
    return cut;
}

void ConnectionDeadlines::pause(Deadline* deadline) {
    if (deadline != nullptr) deadline->paused_.store(true, std::memory_order_release);
}

void ConnectionDeadlines::restart(Deadline* deadline) const {
    if (deadline == nullptr) return;
    // The new deadline first: a watcher that sees it running sees it.
    deadline->at_.store((Clock::now() + longest_).time_since_epoch().count(), std::memory_order_release);
    deadline->paused_.store(false, std::memory_order_release);
}

void ConnectionDeadlines::watch() {
    std::unique_lock<std::mutex> lock(mutex_);
    // The wait frees the mutex while it sleeps, and yields false on a timeout, which runs a scan,
    // or true on stopping, which ends the thread.
    while (!stop_.wait_for(lock, std::chrono::milliseconds(100), [&] { return stopping_; })) {
        const Clock::rep now = Clock::now().time_since_epoch().count();
        for (auto& [key, connection] : connections_) {
            // Shut down, not closed: the library's thread still owns the
            // descriptor, and its next read or write fails at once.
            if (!connection.cut_ && !connection.paused_.load(std::memory_order_acquire) &&
                now > connection.at_.load(std::memory_order_acquire)) {
                ::shutdown(connection.socket_, SHUT_RDWR);
                connection.cut_ = true;
            }
        }
    }
}
