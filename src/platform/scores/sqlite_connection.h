#pragma once

#include <sqlite3.h>

#include <array>
#include <cstddef>
#include <memory>
#include <string>

#include "platform/scores/board_sql.h"
#include "platform/scores/sqlite_file.h"

namespace sqlite {

// How long a write waits for another process's transaction on the same file.
inline constexpr int kBusyTimeoutMs = 5000;

// A write transaction's own statements, prepared beside the board's queries.
enum class TransactionStep : std::size_t { Begin, Commit, Rollback };
inline constexpr std::size_t kTransactionSteps = 3;

// One connection to the board's file, with its pragmas, and each statement
// prepared once for it.
class Connection {
  public:
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection();

    // A connection that only reads takes a file SQLite opens read-only; a
    // writing one refuses it.
    static std::unique_ptr<Connection> open(const std::string& path, Use use, std::string& error);

    // Text without parameters: pragmas and the schema.
    bool exec(const char* sql, std::string& error);

    // The statement prepared once for this connection; each $N checked to
    // be parameter N, the number that a Run binds it by. Null where it
    // cannot be prepared, with the reason in `error`.
    sqlite3_stmt* statement(board_sql::Query query, std::string& error);
    sqlite3_stmt* statement(TransactionStep step, std::string& error);

    [[nodiscard]] std::string message() const;
    [[nodiscard]] sqlite3* db() const { return db_; }

    FileIdentity identity;
    // A rollback failed: the connection may be inside a transaction still.
    bool broken = false;

  private:
    explicit Connection(sqlite3* db) : db_(db) {}
    sqlite3_stmt* prepare(std::size_t slot, const char* sql, std::string& error);

    sqlite3* db_;
    // The board's queries, then a transaction's steps.
    std::array<sqlite3_stmt*, board_sql::kQueryCount + kTransactionSteps> statements_{};
};

// WAL, kept in the file: a commit is one append to the log, and readers
// read the last commit beside the writer.
bool switchToWal(Connection& connection, std::string& error);

}  // namespace sqlite
