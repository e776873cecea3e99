#pragma once

#include <cstddef>
#include <mutex>
#include <string>
#include <unordered_map>

// The bytes of request bodies the server holds at once, in all and for one
// client address: a body is taken in only where its length fits in both,
// and given back once its request is answered.
class BodyBudget {
  public:
    BodyBudget(std::size_t total, std::size_t perAddress) : total_(total), perAddress_(perAddress) {}

    [[nodiscard]] bool take(const std::string& address, std::size_t bytes);
    void giveBack(const std::string& address, std::size_t bytes);

  private:
    const std::size_t total_;
    const std::size_t perAddress_;
    std::mutex mutex_;
    std::size_t held_ = 0;
    std::unordered_map<std::string, std::size_t> byAddress_;
};
