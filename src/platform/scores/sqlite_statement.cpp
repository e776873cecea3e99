/*
 * Carries one use of a prepared statement from binding to reset, and builds transactions out of
 * such runs. The bind calls chain and report nothing themselves: the first failure among them is
 * held until row() or done() steps the statement, which turns it into a StoreStatus with a
 * message. Columns are to be read after row() has answered Ok and before the next step.
 * Transaction sends its begin, commit and rollback through a short-lived Run each, and its
 * destructor decides whether a rollback is due.
 */
#include "platform/scores/sqlite_statement.h"

namespace sqlite {

Run::Run(Connection& connection, board_sql::Query query)
    : connection_(connection), statement_(connection.statement(query, unprepared_)) {}

Run::Run(Connection& connection, TransactionStep step)
    : connection_(connection), statement_(connection.statement(step, unprepared_)) {}

Run::~Run() {
    if (statement_) {
        // The result is ignored, since a reset repeats the error of the last step. A reset alone
        // keeps the bindings, and these point into the caller's memory, so they are cleared before
        // another run can step the statement with them.
        sqlite3_reset(statement_);
        sqlite3_clear_bindings(statement_);
    }
}

Run& Run::bind(std::int64_t value) {
    // SQLite numbers parameters from 1, hence the increment before use. Without a statement
    // nothing is bound and step() reports the failure.
    return note(statement_ ? sqlite3_bind_int64(statement_, ++bound_, value) : SQLITE_OK);
}

Run& Run::bind(const std::string& text) {
    return note(statement_ ? sqlite3_bind_text64(statement_, ++bound_, text.data(), text.size(),
                                                 SQLITE_STATIC, SQLITE_UTF8)
                           : SQLITE_OK);
}

// Never a null pointer: SQLite would bind NULL for no bytes.
Run& Run::bind(const std::vector<std::uint8_t>& bytes) {
    static const std::uint8_t kNone = 0;
    return note(statement_ ? sqlite3_bind_blob64(statement_, ++bound_,
                                                 bytes.empty() ? &kNone : bytes.data(),
                                                 bytes.size(), SQLITE_STATIC)
                           : SQLITE_OK);
}

StoreStatus Run::row(std::string& error) { return step(SQLITE_ROW, error); }

StoreStatus Run::done(std::string& error) { return step(SQLITE_DONE, error); }

// Ok where the step gives `wanted`; the end of the rows, where a row was
// wanted, is NotFound.
StoreStatus Run::step(int wanted, std::string& error) {
    if (!statement_) {
        error = unprepared_;
        return StoreStatus::Unavailable;
    }
    // After a failed binding the statement isn't stepped at all, so it never runs with a parameter
    // left out.
    code_ = bindResult_ != SQLITE_OK ? bindResult_ : sqlite3_step(statement_);
    if (code_ == wanted) {
        return StoreStatus::Ok;
    }
    if (wanted == SQLITE_ROW && code_ == SQLITE_DONE) {
        return StoreStatus::NotFound;
    }
    error = connection_.message();
    return StoreStatus::Unavailable;
}

std::int64_t Run::integer(int column) const { return sqlite3_column_int64(statement_, column); }

std::string Run::text(int column) const {
    // The text is fetched before its length, as the fetch may convert the value and change its
    // size. A NULL column gives a null pointer and length 0, so an empty string.
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
    return std::string(bytes ? bytes : "", sqlite3_column_bytes(statement_, column));
}

std::vector<std::uint8_t> Run::blob(int column) const {
    const auto* bytes = static_cast<const std::uint8_t*>(sqlite3_column_blob(statement_, column));
    return std::vector<std::uint8_t>(bytes, bytes + sqlite3_column_bytes(statement_, column));
}

Run& Run::note(int result) {
    if (bindResult_ == SQLITE_OK) {
        bindResult_ = result;
    }
    return *this;
}

Transaction::~Transaction() {
    std::string ignored;
    // A failed commit leaves `committed_` false, so it is rolled back too. If the rollback fails
    // the transaction may still be open, and `broken` makes the store drop the connection.
    if (begun_ && !committed_ &&
        Run(connection_, TransactionStep::Rollback).done(ignored) != StoreStatus::Ok) {
        connection_.broken = true;
    }
}

bool Transaction::begin(std::string& error) {
    begun_ = Run(connection_, TransactionStep::Begin).done(error) == StoreStatus::Ok;
    return begun_;
}

bool Transaction::commit(std::string& error) {
    committed_ = Run(connection_, TransactionStep::Commit).done(error) == StoreStatus::Ok;
    return committed_;
}

}  // namespace sqlite
