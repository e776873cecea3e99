/*
 * Keeps the total and each address's share in step by changing both under one lock.
 */
#include "platform/scores/body_budget.h"

bool BodyBudget::take(const std::string& address, std::size_t bytes) {
    const std::lock_guard<std::mutex> lock(mutex_);
    std::size_t& mine = byAddress_[address];
    // Subtracting from the limits cannot wrap, as neither sum passes its limit; adding a huge
    // length could.
    if (bytes > total_ - held_ || bytes > perAddress_ - mine) {
        // The look-up above made an entry; a refused newcomer must not leave it behind.
        if (mine == 0) byAddress_.erase(address);
        return false;
    }
    held_ += bytes;
    mine += bytes;
    return true;
}

void BodyBudget::giveBack(const std::string& address, std::size_t bytes) {
    const std::lock_guard<std::mutex> lock(mutex_);
    const auto found = byAddress_.find(address);
    if (found == byAddress_.end()) return;
    held_ -= bytes;
    found->second -= bytes;
    if (found->second == 0) byAddress_.erase(found);
}
