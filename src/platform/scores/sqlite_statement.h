#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/scores/score_store.h"
#include "platform/scores/sqlite_connection.h"

namespace sqlite {

// One run of a connection's prepared statement, with its parameters bound
// in order; reset when done, so that no read stays open past the call.
// Values are bound without a copy, so they must outlive the run: temporaries
// are refused. A statement that cannot be prepared fails at its step.
class Run {
  public:
    Run(Connection& connection, board_sql::Query query);
    Run(Connection& connection, TransactionStep step);
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;
    ~Run();

    Run& bind(std::int64_t value);
    Run& bind(const std::string& text);
    Run& bind(std::string&&) = delete;
    Run& bind(const std::vector<std::uint8_t>& bytes);
    Run& bind(std::vector<std::uint8_t>&&) = delete;

    // One step of a query: Ok at a row, NotFound past the last, else
    // Unavailable with the reason in `error`.
    StoreStatus row(std::string& error);
    // A statement that gives no rows, run to its end: Ok, else Unavailable.
    StoreStatus done(std::string& error);
    // SQLite's extended code for the last step.
    [[nodiscard]] int code() const { return code_; }
    // The rows the last step wrote.
    [[nodiscard]] int changes() const { return sqlite3_changes(connection_.db()); }

    [[nodiscard]] std::int64_t integer(int column) const;
    [[nodiscard]] std::string text(int column) const;
    [[nodiscard]] std::vector<std::uint8_t> blob(int column) const;

  private:
    Run& note(int result);
    StoreStatus step(int wanted, std::string& error);

    Connection& connection_;
    sqlite3_stmt* statement_;
    std::string unprepared_;  // why the statement could not be prepared
    int bound_ = 0;
    int bindResult_ = SQLITE_OK;
    int code_ = SQLITE_OK;
};

// A write transaction, rolled back unless committed; a connection whose
// rollback failed is marked broken.
class Transaction {
  public:
    explicit Transaction(Connection& connection) : connection_(connection) {}
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    ~Transaction();

    bool begin(std::string& error);
    bool commit(std::string& error);

  private:
    Connection& connection_;
    bool begun_ = false;
    bool committed_ = false;
};

}  // namespace sqlite
