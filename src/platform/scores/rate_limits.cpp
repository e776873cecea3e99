/*
 * Limits how often an address may ask, with buckets refilled by arithmetic when they are next used
 * rather than by a timer. One mutex guards the whole table.
 */
#include "platform/scores/rate_limits.h"

#include <algorithm>
#include <cmath>

// A burst below 1 would cap the tokens under the one that take needs, and refuse everybody for
// ever.
AddressBuckets::AddressBuckets(double burst, std::chrono::duration<double> every)
    : burst_(std::max(1.0, burst)), every_(every) {}

std::chrono::duration<double> AddressBuckets::take(const std::string& address, Clock::time_point now) {
    using Seconds = std::chrono::duration<double>;
    if (every_.count() <= 0) return Seconds::zero();
    const std::lock_guard<std::mutex> lock(mutex_);
    auto found = buckets_.find(address);
    if (found == buckets_.end()) {
        if (buckets_.size() >= kMostAddresses) dropFullBuckets(now);
        // Still full: a flood of addresses, each just served. Starting every
        // bucket over keeps the table bounded; it lets each one burst again.
        if (buckets_.size() >= kMostAddresses) buckets_.clear();
        found = buckets_.emplace(address, Bucket{burst_, now}).first;
    }
    Bucket& bucket = found->second;
    const double gained = std::chrono::duration_cast<Seconds>(now - bucket.updated) / every_;
    // Callers read the clock before the lock, so `now` may be older than the last update; such a
    // gain counts as zero.
    bucket.tokens = std::min(burst_, bucket.tokens + std::max(0.0, gained));
    bucket.updated = now;
    if (bucket.tokens >= 1) {
        bucket.tokens -= 1;
        return Seconds::zero();
    }
    // A refusal costs no token. With 0.25 tokens and one every 10 s, the wait is 7.5 s.
    return every_ * (1 - bucket.tokens);
}

// Needs mutex_ held. A full bucket equals a new one, so dropping it changes no answer.
void AddressBuckets::dropFullBuckets(Clock::time_point now) {
    using Seconds = std::chrono::duration<double>;
    for (auto it = buckets_.begin(); it != buckets_.end();) {
        const double gained = std::chrono::duration_cast<Seconds>(now - it->second.updated) / every_;
        it = it->second.tokens + gained >= burst_ ? buckets_.erase(it) : std::next(it);
    }
}

long retryAfterSeconds(std::chrono::duration<double> wait) {
    return std::max(1L, static_cast<long>(std::ceil(wait.count())));
}
