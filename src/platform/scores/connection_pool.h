#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

// Connections to one database shared by the server's threads: at most
// `most` open at once, the idle ones kept for the next call. A call holds
// its place with a Lease and waits for one no later than a deadline, so a
// database that keeps every connection busy costs a call that long, never a
// thread for good.
template <typename Connection>
class ConnectionPool {
  public:
    using Clock = std::chrono::steady_clock;

    explicit ConnectionPool(std::size_t most) : most_(most) {}
    ConnectionPool(const ConnectionPool&) = delete;
    ConnectionPool& operator=(const ConnectionPool&) = delete;

    // A connection opened before the pool (the one that made the schema),
    // as its first idle one.
    void add(std::unique_ptr<Connection> connection) {
        std::lock_guard<std::mutex> lock(lock_);
        idle_.push_back(std::move(connection));
        ++open_;
    }

    // One call's place in the pool: an idle connection that `usable`
    // accepts (one it refuses is closed), or else, while fewer than `most`
    // are open, none, for the caller to open one in the place. At the end of
    // the call the connection goes back to the idle ones; a place left
    // empty is given up.
    class Lease {
      public:
        template <typename Usable>
        Lease(ConnectionPool& pool, Clock::time_point deadline, Usable usable) : pool_(pool) {
            granted_ = pool_.take(deadline, usable, connection);
        }
        Lease(ConnectionPool& pool, Clock::time_point deadline)
            : Lease(pool, deadline, [](Connection&) { return true; }) {}
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        ~Lease() {
            if (granted_) {
                pool_.giveBack(std::move(connection));
            }
        }

        // False where no place came free by the deadline.
        explicit operator bool() const { return granted_; }

        std::unique_ptr<Connection> connection;

      private:
        ConnectionPool& pool_;
        bool granted_ = false;
    };

  private:
    template <typename Usable>
    bool take(Clock::time_point deadline, Usable& usable, std::unique_ptr<Connection>& connection) {
        std::unique_lock<std::mutex> lock(lock_);
        for (;;) {
            const bool free = free_.wait_until(lock, deadline,
                                               [this] { return !idle_.empty() || open_ < most_; });
            if (!free) {
                return false;
            }
            if (idle_.empty()) {
                ++open_;
                return true;
            }
            connection = std::move(idle_.back());
            idle_.pop_back();
            if (usable(*connection)) {
                return true;
            }
            connection.reset();
            --open_;
        }
    }

    void giveBack(std::unique_ptr<Connection> connection) {
        {
            std::lock_guard<std::mutex> lock(lock_);
            if (connection) {
                idle_.push_back(std::move(connection));
            } else {
                --open_;
            }
        }
        free_.notify_one();
    }

    const std::size_t most_;
    std::mutex lock_;
    std::condition_variable free_;
    std::vector<std::unique_ptr<Connection>> idle_;
    std::size_t open_ = 0;  // idle, in use, or a place being opened
};
