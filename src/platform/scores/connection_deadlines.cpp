/*
 * Shuts down connections that outstay their deadline. Each served connection is filed under a
 * duplicate descriptor with its peer's name and a deadline; pausing and restarting find it again
 * by that name, and closing takes it out and tells whether it was cut. A thread started by the
 * constructor goes over the same map about five times a second, and mutex_ guards both the map and
 * the stop flag.
 */
#include "platform/scores/connection_deadlines.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

std::string peerKey(const std::string& address, int port) {
    return address + " " + std::to_string(port);
}

// The peer as the HTTP library names it in a request.
std::string peerOf(int socket) {
    sockaddr_storage address{};
    socklen_t length = sizeof(address);
    // On failure the peer stays empty and matches no key, since a key has a space in it; the
    // entry's deadline then runs without pause.
    if (getpeername(socket, reinterpret_cast<sockaddr*>(&address), &length) != 0) return {};
    char text[INET6_ADDRSTRLEN] = {};
    int port = 0;
    if (address.ss_family == AF_INET) {
        const auto* in = reinterpret_cast<const sockaddr_in*>(&address);
        inet_ntop(AF_INET, &in->sin_addr, text, sizeof(text));
        port = ntohs(in->sin_port);
    } else if (address.ss_family == AF_INET6) {
        const auto* in = reinterpret_cast<const sockaddr_in6*>(&address);
        inet_ntop(AF_INET6, &in->sin6_addr, text, sizeof(text));
        port = ntohs(in->sin6_port);
    }
    return peerKey(text, port);
}

}  // namespace

// watcher_ is declared last, so the mutex, the flag and the map exist before its thread starts.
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

int ConnectionDeadlines::opened(int socket) {
    // Without a duplicate the connection gets no deadline, and closed(-1) finds nothing and
    // returns false.
    const int handle = socket < 0 ? -1 : ::dup(socket);
    if (handle < 0) return -1;
    const std::string peer = peerOf(handle);
    const std::lock_guard<std::mutex> lock(mutex_);
    connections_[handle] = Connection{peer, Clock::now() + longest_};
    return handle;
}

bool ConnectionDeadlines::closed(int handle) {
    const std::lock_guard<std::mutex> lock(mutex_);
    const auto found = connections_.find(handle);
    if (found == connections_.end()) return false;
    const bool cut = found->second.cut;
    // Erased and closed under the lock that watch holds, so it never shuts down a number already
    // reused.
    connections_.erase(found);
    ::close(handle);
    return cut;
}

// The caller must hold mutex_, also while it uses the iterator.
std::map<int, ConnectionDeadlines::Connection>::iterator ConnectionDeadlines::findPeer(
    const std::string& peer) {
    for (auto it = connections_.begin(); it != connections_.end(); ++it) {
        if (it->second.peer == peer) return it;
    }
    return connections_.end();
}

void ConnectionDeadlines::pause(const std::string& address, int port) {
    const std::lock_guard<std::mutex> lock(mutex_);
    const auto found = findPeer(peerKey(address, port));
    if (found != connections_.end()) found->second.paused = true;
}

void ConnectionDeadlines::restart(const std::string& address, int port) {
    const std::lock_guard<std::mutex> lock(mutex_);
    const auto found = findPeer(peerKey(address, port));
    if (found == connections_.end()) return;
    found->second.paused = false;
    // The full time again, not what was left at the pause.
    found->second.deadline = Clock::now() + longest_;
}

void ConnectionDeadlines::watch() {
    std::unique_lock<std::mutex> lock(mutex_);
    // The wait releases mutex_ between passes, and setting stopping_ ends it early; a cut may come
    // some 200 ms after the deadline.
    while (!stop_.wait_for(lock, std::chrono::milliseconds(200), [&] { return stopping_; })) {
        const Clock::time_point now = Clock::now();
        for (auto& [socket, connection] : connections_) {
            // Shut down, not closed: the thread serving it still owns the
            // descriptor, and its next read or write now fails at once.
            if (!connection.paused && !connection.cut && now > connection.deadline) {
                ::shutdown(socket, SHUT_RDWR);
                connection.cut = true;
            }
        }
    }
}
