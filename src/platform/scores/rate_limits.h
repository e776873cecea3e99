#pragma once

#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>
#include <unordered_map>

// A token bucket for each client address: `burst` requests at once, one more
// every `every`. With `every` zero there is no limit.
class AddressBuckets {
  public:
    using Clock = std::chrono::steady_clock;

    AddressBuckets(double burst, std::chrono::duration<double> every);

    // Takes a token for `address` at `now`. Returns zero where it had one,
    // else how long until it will.
    [[nodiscard]] std::chrono::duration<double> take(const std::string& address, Clock::time_point now);

  private:
    struct Bucket {
        double tokens;
        Clock::time_point updated;
    };
    // Buckets that have filled up again are dropped once there are this many
    // addresses, so that a flood of addresses cannot grow the table for ever.
    static constexpr std::size_t kMostAddresses = 50000;

    void dropFullBuckets(Clock::time_point now);

    const double burst_;
    const std::chrono::duration<double> every_;
    std::mutex mutex_;
    std::unordered_map<std::string, Bucket> buckets_;
};

// Whole seconds to wait, for a Retry-After header: at least one.
[[nodiscard]] long retryAfterSeconds(std::chrono::duration<double> wait);
