#pragma once

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>

// One line per request: when, who, what, the status and how long it took.
// Never a name or a replay: the path and the status only. A request's line
// is held a moment and written with the others of that moment, by a thread
// of the log's own: a write (and a lock held through it) for every request
// would cost a board read more than its answer. Every line is out within
// kHeldLongest of its request, and all of them by the log's end; a note
// goes out at once, after every line before it.
class RequestLog {
  public:
    static constexpr std::chrono::milliseconds kHeldLongest{50};

    explicit RequestLog(std::FILE* out);
    ~RequestLog();
    RequestLog(const RequestLog&) = delete;
    RequestLog& operator=(const RequestLog&) = delete;

    void request(const std::string& address, const std::string& method, const std::string& path,
                 int status, double milliseconds);
    // Something the server must tell its host, on a line of its own.
    void note(const std::string& text);

  private:
    void writeHeld(const std::string& after = {});  // `writing_` held
    void flushEvery();

    // Lines held, in a place for each of a few threads: the threads that
    // serve requests at once do not wait on one lock.
    struct alignas(64) Held {
        std::mutex mutex;
        std::string lines;
        long long second = -1;  // of `secondText`: a time is made once a second
        std::string secondText;
    };
    static constexpr std::size_t kPlaces = 16;

    std::FILE* out_;
    std::mutex writing_;  // to `out_`, in the lines' order
    std::array<Held, kPlaces> held_;
    std::mutex mutex_;    // of what follows
    std::condition_variable wake_;
    bool waiting_ = false;  // lines held, the flusher told
    bool stopping_ = false;
    std::thread flusher_;
};

// Unix milliseconds as an ISO 8601 time in UTC, to the second.
[[nodiscard]] std::string isoTime(long long unixMs);
[[nodiscard]] long long unixMsNow();
