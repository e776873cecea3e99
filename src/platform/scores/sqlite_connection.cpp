#include "platform/scores/sqlite_connection.h"

#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <thread>

namespace sqlite {
namespace {

// A write transaction takes the write lock at once (IMMEDIATE), so that two
// processes never both read and then find they cannot write.
constexpr std::array<const char*, kTransactionSteps> kTransactionTexts = {
    "BEGIN IMMEDIATE",
    "COMMIT",
    "ROLLBACK",
};

}  // namespace

Connection::~Connection() {
    for (sqlite3_stmt* statement : statements_) {
        sqlite3_finalize(statement);
    }
    // Closing rolls back a transaction left open by a failed call.
    sqlite3_close(db_);
}

std::unique_ptr<Connection> Connection::open(const std::string& path, Use use, std::string& error) {
    sqlite3* db = nullptr;
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    const int opened = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
    std::unique_ptr<Connection> connection(new Connection(db));
    if (opened != SQLITE_OK) {
        error = "cannot open the SQLite file " + path + ": " +
                (db ? sqlite3_errmsg(db) : sqlite3_errstr(opened));
        return nullptr;
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    // synchronous=FULL: a commit is synced to the log before COMMIT
    // returns, so a game answered as ranked outlives a power cut too.
    if (!connection->exec("PRAGMA foreign_keys = ON; PRAGMA synchronous = FULL", error)) {
        return nullptr;
    }
    // SQLite opens a file it may not write read-only, without a word.
    if (use == Use::Writing && sqlite3_db_readonly(db, "main") == 1) {
        error = "cannot write the SQLite file " + path;
        return nullptr;
    }
    struct stat status {};
    if (stat(path.c_str(), &status) != 0) {
        error = "cannot open the SQLite file " + path + ": " + errnoText(errno);
        return nullptr;
    }
    connection->identity = {status.st_dev, status.st_ino};
    return connection;
}

bool Connection::exec(const char* sql, std::string& error) {
    if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK) {
        return true;
    }
    error = message();
    return false;
}

sqlite3_stmt* Connection::statement(board_sql::Query query, std::string& error) {
    const std::size_t slot = board_sql::index(query);
    return prepare(slot, board_sql::kQueryTexts[slot], error);
}

sqlite3_stmt* Connection::statement(TransactionStep step, std::string& error) {
    const auto slot = static_cast<std::size_t>(step);
    return prepare(board_sql::kQueryCount + slot, kTransactionTexts[slot], error);
}

sqlite3_stmt* Connection::prepare(std::size_t slot, const char* sql, std::string& error) {
    if (statements_[slot]) {
        return statements_[slot];
    }
    sqlite3_stmt* prepared = nullptr;
    if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &prepared, nullptr) !=
        SQLITE_OK) {
        error = message();
        return nullptr;
    }
    for (int i = 1; i <= sqlite3_bind_parameter_count(prepared); ++i) {
        const char* name = sqlite3_bind_parameter_name(prepared, i);
        if (!name || name != "$" + std::to_string(i)) {
            sqlite3_finalize(prepared);
            error = std::string("parameters out of order in: ") + sql;
            return nullptr;
        }
    }
    statements_[slot] = prepared;
    return prepared;
}

std::string Connection::message() const {
    const char* file = sqlite3_db_filename(db_, "main");
    return std::string("SQLite file ") + (file ? file : "") + ": " + sqlite3_errmsg(db_);
}

// Switching to WAL needs the file to itself for a moment, and there SQLite
// answers busy at once rather than wait (its busy handler is not called): so
// a server that starts beside another waits here, as the handler would,
// until the file is in WAL.
bool switchToWal(Connection& connection, std::string& error) {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(kBusyTimeoutMs);
    for (;;) {
        sqlite3_stmt* statement = nullptr;
        int result = sqlite3_prepare_v2(connection.db(), "PRAGMA journal_mode = WAL", -1,
                                        &statement, nullptr);
        std::string mode;
        if (result == SQLITE_OK && (result = sqlite3_step(statement)) == SQLITE_ROW) {
            mode = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        }
        sqlite3_finalize(statement);
        if (mode == "wal") {
            return true;
        }
        if ((result & 0xff) != SQLITE_BUSY || std::chrono::steady_clock::now() > deadline) {
            error = connection.message() + " (cannot switch it to WAL)";
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

}  // namespace sqlite
