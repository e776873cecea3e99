#include "platform/scores/connection_deadlines.h"

#include <sys/socket.h>

ConnectionDeadlines::ConnectionDeadlines(std::chrono::duration<double> longest)
    : longest_(std::chrono::duration_cast<Clock::duration>(longest)), watcher_([this] { watch(); }) {}

ConnectionDeadlines::~ConnectionDeadlines() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    stop_.notify_all();
    watcher_.join();
}

void ConnectionDeadlines::opened(const void* connection, int socket) {
    const std::lock_guard<std::mutex> lock(mutex_);
    connections_[connection] = Connection{socket, Clock::now() + longest_};
}

bool ConnectionDeadlines::closed(const void* connection) {
    const std::lock_guard<std::mutex> lock(mutex_);
    const auto found = connections_.find(connection);
    if (found == connections_.end()) return false;
    const bool cut = found->second.cut;
    connections_.erase(found);
    return cut;
}

void ConnectionDeadlines::pause(const void* connection) {
    const std::lock_guard<std::mutex> lock(mutex_);
    const auto found = connections_.find(connection);
    if (found != connections_.end()) found->second.paused = true;
}

void ConnectionDeadlines::restart(const void* connection) {
    const std::lock_guard<std::mutex> lock(mutex_);
    const auto found = connections_.find(connection);
    if (found == connections_.end()) return;
    found->second.paused = false;
    found->second.deadline = Clock::now() + longest_;
}

void ConnectionDeadlines::watch() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stop_.wait_for(lock, std::chrono::milliseconds(100), [&] { return stopping_; })) {
        const Clock::time_point now = Clock::now();
        for (auto& [key, connection] : connections_) {
            // Shut down, not closed: the library's thread still owns the
            // descriptor, and its next read or write fails at once.
            if (!connection.paused && !connection.cut && now > connection.deadline) {
                ::shutdown(connection.socket, SHUT_RDWR);
                connection.cut = true;
            }
        }
    }
}
