#pragma once

#include <libpq-fe.h>

#include <array>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "platform/scores/board_sql.h"
#include "platform/scores/postgres_values.h"

namespace postgres {

using Clock = std::chrono::steady_clock;

// One libpq connection, spoken to without blocking, so that every call
// ends by its deadline whether or not the server answers. The board's
// statements are prepared on it by name, each the first time it runs.
class Connection {
  public:
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection();

    // Our limits first and the caller's connection string after them, so
    // that what it says wins.
    static std::unique_ptr<Connection> open(const std::string& conninfo, Clock::time_point deadline,
                                            std::string& error);

    // The answer to a prepared statement, or null where the connection
    // failed (the reason in `error`); an answer may be an error of its own.
    Result run(board_sql::Query query, const std::vector<Parameter>& parameters,
               Clock::time_point deadline, std::string& error);

    // Text without parameters: BEGIN, COMMIT, ROLLBACK, the schema.
    bool command(const char* sql, Clock::time_point deadline, std::string& error);

    // Found broken, or left mid-answer by a call's limit: never used again.
    [[nodiscard]] bool broken() const;
    [[nodiscard]] bool inTransaction() const;

    // Whether an idle connection is still open: a server that shut down
    // has said goodbye and hung up, which a look at the socket sees before
    // libpq does.
    bool stillOpen();

    [[nodiscard]] std::string message() const;

  private:
    explicit Connection(PGconn* conn) : conn_(conn) {}

    bool succeeds(int sent, Clock::time_point deadline, std::string& error);
    Result answer(int sent, Clock::time_point deadline, std::string& error);
    bool await(short events, Clock::time_point deadline, std::string& error);
    Result fail(std::string& error);

    PGconn* conn_;
    std::array<bool, board_sql::kQueryCount> prepared_{};
    bool timedOut_ = false;
};

}  // namespace postgres
