#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <unordered_map>

// The longest a request may take to arrive, counted from the connection's
// acceptance, and for each later request on a kept-alive connection from
// the end of the answer before. The HTTP library times out a connection that
// sends nothing for a while, not a client that sends a byte now and then,
// so each connection has a deadline here, and one that passes it is shut
// down: a slow client cannot hold a connection's place for long. The
// deadline does not stand while the server works on a request and sends
// its answer (the write's own timeout does).
class ConnectionDeadlines {
  public:
    using Clock = std::chrono::steady_clock;

    explicit ConnectionDeadlines(std::chrono::duration<double> longest);
    ~ConnectionDeadlines();
    ConnectionDeadlines(const ConnectionDeadlines&) = delete;
    ConnectionDeadlines& operator=(const ConnectionDeadlines&) = delete;

    // One connection's deadline: moved by its own thread with no lock, as
    // every request moves it, and read by the watcher.
    class Deadline {
        friend class ConnectionDeadlines;
        int socket_ = -1;
        std::atomic<Clock::rep> at_{0};  // since the clock's epoch
        std::atomic<bool> paused_{false};
        bool cut_ = false;  // under the watcher's lock
    };

    // A connection accepted on `socket`, named by `connection` until it is
    // closed; `closed` says whether it was cut off for passing its deadline.
    // The socket is shut down, never closed here, and only between the two:
    // the library closes it after `closed`. The deadline given lives as long.
    Deadline* opened(const void* connection, int socket);
    [[nodiscard]] bool closed(const void* connection);
    // Its request is in; its answer is out, and the next request's time begins.
    static void pause(Deadline* deadline);
    void restart(Deadline* deadline) const;

  private:
    void watch();

    const Clock::duration longest_;
    std::mutex mutex_;
    std::condition_variable stop_;
    bool stopping_ = false;
    std::unordered_map<const void*, Deadline> connections_;  // nodes stay put
    std::thread watcher_;
};
