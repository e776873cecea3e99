#pragma once

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>

// The longest a request may take to arrive. The HTTP library times out a
// read that waits, not a client that sends a byte now and then, so each
// connection has a deadline here, and one that passes it is shut down: a
// slow client cannot hold a server thread. The deadline stands while a
// request's head and body arrive and while its answer goes out, not while the
// server works on it.
class ConnectionDeadlines {
  public:
    using Clock = std::chrono::steady_clock;

    explicit ConnectionDeadlines(std::chrono::duration<double> longest);
    ~ConnectionDeadlines();
    ConnectionDeadlines(const ConnectionDeadlines&) = delete;
    ConnectionDeadlines& operator=(const ConnectionDeadlines&) = delete;

    // A connection about to be served, and served: whether it was cut off
    // for passing its deadline. What `opened` returns names it to `closed`:
    // a descriptor of the same socket, kept open here until then, so that
    // the descriptor shut down is never one the system has given to
    // something else since.
    [[nodiscard]] int opened(int socket);
    [[nodiscard]] bool closed(int handle);
    // The connection of a request, by the peer's address and port: its input
    // is in, or its answer is about to go out (and after it, the next
    // request's head on the same connection).
    void pause(const std::string& address, int port);
    void restart(const std::string& address, int port);

  private:
    struct Connection {
        std::string peer;
        Clock::time_point deadline;
        bool paused = false;
        bool cut = false;
    };
    void watch();
    std::map<int, Connection>::iterator findPeer(const std::string& peer);

    const Clock::duration longest_;
    std::mutex mutex_;
    std::condition_variable stop_;
    bool stopping_ = false;
    std::map<int, Connection> connections_;
    std::thread watcher_;
};
