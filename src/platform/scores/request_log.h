#pragma once

#include <cstdio>
#include <mutex>
#include <string>

// One line per request: when, who, what, the status and how long it took.
// Never a name or a replay: the path and the status only.
class RequestLog {
  public:
    explicit RequestLog(std::FILE* out) : out_(out) {}
    void request(const std::string& address, const std::string& method, const std::string& path,
                 int status, double milliseconds);
    // Something the server must tell its host, on a line of its own.
    void note(const std::string& text);

  private:
    std::FILE* out_;
    std::mutex mutex_;
};

// Unix milliseconds as an ISO 8601 time in UTC, to the second.
[[nodiscard]] std::string isoTime(long long unixMs);
[[nodiscard]] long long unixMsNow();
