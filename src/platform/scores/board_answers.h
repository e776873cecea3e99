#pragma once

#include <microhttpd.h>

#include <chrono>
#include <functional>
#include <map>
#include <shared_mutex>
#include <string>

// Board reads' answers, each made once and sent for every read of the same
// limit within a moment of it: the board changes once a second at most (the
// desk's cache), but is read by every player's page, and an answer made
// anew costs more than sending it. A game ranked here makes the next read
// ask the desk again.
class BoardAnswers {
  public:
    using Clock = std::chrono::steady_clock;

    explicit BoardAnswers(Clock::duration fresh) : fresh_(fresh) {}
    ~BoardAnswers();
    BoardAnswers(const BoardAnswers&) = delete;
    BoardAnswers& operator=(const BoardAnswers&) = delete;

    // Queues on `connection` the answer for `limit`, made by `make` (which
    // gives a status and a response, or a null response where none is to
    // be kept) where none fresh is kept; the status sent, or 0 where none was.
    using Make = std::function<MHD_Response*(int& status)>;
    [[nodiscard]] int queue(MHD_Connection* connection, const std::string& limit, const Make& make);
    void forget();

  private:
    struct Answer {
        MHD_Response* response = nullptr;
        int status = 0;
        Clock::time_point madeAt;
    };
    const Clock::duration fresh_;
    std::shared_mutex mutex_;
    std::map<std::string, Answer> answers_;
};
