#include "platform/scores/sqlite_store.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "platform/scores/board_sql.h"

namespace {

// How long a write waits for another process's transaction on the same file.
constexpr int kBusyTimeoutMs = 5000;
// Connections that read beside the one that writes. SQLite lets one writer
// at a time into a file, so this store's writes take turns on one
// connection behind a lock, which queues them without SQLite's busy polling;
// WAL lets the readers read the last commit meanwhile.
constexpr std::size_t kMostReaders = 4;
// How long a call waits for a connection of the store's own before it gives
// up: longer than a write that waits out kBusyTimeoutMs.
constexpr auto kConnectionWait = std::chrono::seconds(10);

namespace query {
enum Id : std::size_t {
    HandOut,
    FindHandedOut,
    GameExists,
    InsertRanked,
    CountBefore,
    Board,
    RankedGame,
    ForgetUnranked,
    Begin,
    Commit,
    Rollback,
    QueryCount
};
}  // namespace query

// A write transaction takes the write lock at once (IMMEDIATE), so that two
// processes never both read and then find they cannot write.
constexpr std::array<const char*, query::QueryCount> kQueries = {
    board_sql::kHandOut,
    board_sql::kFindHandedOut,
    board_sql::kGameExists,
    board_sql::kInsertRanked,
    board_sql::kCountBefore,
    board_sql::kBoard,
    board_sql::kRankedGame,
    board_sql::kForgetUnranked,
    "BEGIN IMMEDIATE",
    "COMMIT",
    "ROLLBACK",
};

std::string errnoText(int number) {
    return std::error_code(number, std::generic_category()).message();
}

// The file a connection was opened on, to notice one put in its place.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const FileIdentity& other) const {
        return device == other.device && inode == other.inode;
    }
};

// Whether this process may read (R_OK) or write (W_OK) a file now, as the
// kernel answers for its effective ids. Root, whom the kernel lets write any
// file, is held to the permission bits too (as the kernel holds it to them
// for running a file): a board made read-only by chmod is read-only for
// every server.
bool allows(const std::string& path, const struct stat& status, int mode, std::string& why) {
    const char* verb = mode == W_OK ? "write" : "read";
    if (faccessat(AT_FDCWD, path.c_str(), mode, AT_EACCESS) != 0) {
        why = std::string("cannot ") + verb + " " + path + ": " + errnoText(errno);
        return false;
    }
    const mode_t bits =
        mode == W_OK ? (S_IWUSR | S_IWGRP | S_IWOTH) : (S_IRUSR | S_IRGRP | S_IROTH);
    if (geteuid() == 0 && (status.st_mode & bits) == 0) {
        char permissions[8];
        std::snprintf(permissions, sizeof permissions, "%04o", unsigned(status.st_mode & 07777));
        why = std::string("cannot ") + verb + " " + path + ": its permissions (" + permissions +
              ") let no one " + verb + " it";
        return false;
    }
    return true;
}

enum class Use { Reading, Writing };

class Connection {
  public:
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection() {
        for (sqlite3_stmt* statement : statements_) {
            sqlite3_finalize(statement);
        }
        // Closing rolls back a transaction left open by a failed call.
        sqlite3_close(db_);
    }

    // A connection that only reads takes a file SQLite opens read-only; a
    // writing one refuses it.
    static std::unique_ptr<Connection> open(const std::string& path, Use use, std::string& error) {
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

    // Text without parameters: pragmas and the schema.
    bool exec(const char* sql, std::string& error) {
        if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK) {
            return true;
        }
        error = message();
        return false;
    }

    // The query prepared once for this connection; each $N checked to be
    // parameter N, the number that Run binds it by.
    sqlite3_stmt* statement(query::Id query, std::string& error) {
        if (statements_[query]) {
            return statements_[query];
        }
        sqlite3_stmt* prepared = nullptr;
        if (sqlite3_prepare_v3(db_, kQueries[query], -1, SQLITE_PREPARE_PERSISTENT, &prepared,
                               nullptr) != SQLITE_OK) {
            error = message();
            return nullptr;
        }
        for (int i = 1; i <= sqlite3_bind_parameter_count(prepared); ++i) {
            const char* name = sqlite3_bind_parameter_name(prepared, i);
            if (!name || name != "$" + std::to_string(i)) {
                sqlite3_finalize(prepared);
                error = std::string("parameters out of order in: ") + kQueries[query];
                return nullptr;
            }
        }
        statements_[query] = prepared;
        return prepared;
    }

    [[nodiscard]] std::string message() const {
        const char* file = sqlite3_db_filename(db_, "main");
        return std::string("SQLite file ") + (file ? file : "") + ": " + sqlite3_errmsg(db_);
    }
    [[nodiscard]] sqlite3* db() const { return db_; }

    FileIdentity identity;
    // A rollback failed: the connection may be inside a transaction still.
    bool broken = false;

  private:
    explicit Connection(sqlite3* db) : db_(db) {}
    sqlite3* db_;
    std::array<sqlite3_stmt*, query::QueryCount> statements_{};
};

// One run of a prepared statement, with its parameters bound in order; reset
// when done, so that no read stays open past the call. Values are bound
// without a copy, so they must outlive the run: temporaries are refused.
class Run {
  public:
    explicit Run(sqlite3_stmt* statement) : statement_(statement) {}
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;
    ~Run() {
        sqlite3_reset(statement_);
        sqlite3_clear_bindings(statement_);
    }

    Run& bind(std::int64_t value) { return note(sqlite3_bind_int64(statement_, ++bound_, value)); }
    Run& bind(const std::string& text) {
        return note(sqlite3_bind_text64(statement_, ++bound_, text.data(), text.size(),
                                        SQLITE_STATIC, SQLITE_UTF8));
    }
    Run& bind(std::string&&) = delete;
    // Never a null pointer: SQLite would bind NULL for no bytes.
    Run& bind(const std::vector<std::uint8_t>& bytes) {
        static const std::uint8_t kNone = 0;
        return note(sqlite3_bind_blob64(statement_, ++bound_, bytes.empty() ? &kNone : bytes.data(),
                                        bytes.size(), SQLITE_STATIC));
    }
    Run& bind(std::vector<std::uint8_t>&&) = delete;

    int step() { return bindResult_ != SQLITE_OK ? bindResult_ : sqlite3_step(statement_); }

    [[nodiscard]] std::int64_t integer(int column) const {
        return sqlite3_column_int64(statement_, column);
    }
    [[nodiscard]] std::string text(int column) const {
        const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
        return std::string(bytes ? bytes : "", sqlite3_column_bytes(statement_, column));
    }
    [[nodiscard]] std::vector<std::uint8_t> blob(int column) const {
        const auto* bytes =
            static_cast<const std::uint8_t*>(sqlite3_column_blob(statement_, column));
        return std::vector<std::uint8_t>(bytes, bytes + sqlite3_column_bytes(statement_, column));
    }

  private:
    Run& note(int result) {
        if (bindResult_ == SQLITE_OK) {
            bindResult_ = result;
        }
        return *this;
    }
    sqlite3_stmt* statement_;
    int bound_ = 0;
    int bindResult_ = SQLITE_OK;
};

// A write transaction, rolled back unless committed.
class Transaction {
  public:
    explicit Transaction(Connection& connection) : connection_(connection) {}
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    ~Transaction() {
        if (begun_ && !committed_ && !runAlone(query::Rollback)) {
            connection_.broken = true;
        }
    }
    bool begin(std::string& error) { return begun_ = runAlone(query::Begin, &error); }
    bool commit(std::string& error) { return committed_ = runAlone(query::Commit, &error); }

  private:
    bool runAlone(query::Id query, std::string* error = nullptr) {
        std::string why;
        sqlite3_stmt* statement = connection_.statement(query, why);
        if (statement && Run(statement).step() == SQLITE_DONE) {
            return true;
        }
        if (error) {
            *error = statement ? connection_.message() : why;
        }
        return false;
    }
    Connection& connection_;
    bool begun_ = false;
    bool committed_ = false;
};

class SqliteStore final : public ScoreStore {
  public:
    SqliteStore(std::string path, std::unique_ptr<Connection> writer)
        : path_(std::move(path)), writer_(std::move(writer)) {
        folder_ = std::filesystem::path(path_).parent_path().string();
        if (folder_.empty()) {
            folder_ = ".";
        }
    }

    StoreStatus handOut(const HandedOutGame& game) override {
        return write("hand out a seed", [&](Connection& connection, std::string& error) {
            sqlite3_stmt* statement = connection.statement(query::HandOut, error);
            if (!statement) {
                return StoreStatus::Unavailable;
            }
            Run run(statement);
            const int result =
                run.bind(game.id).bind(std::int64_t{game.seed}).bind(game.handedOutMs).step();
            if (result == SQLITE_DONE) {
                return StoreStatus::Ok;
            }
            error = result == SQLITE_CONSTRAINT_PRIMARYKEY
                        ? "a game of that id was handed out already"
                        : connection.message();
            return StoreStatus::Unavailable;
        });
    }

    StoreStatus findHandedOut(const std::string& id, HandedOutGame& game, bool& ranked) override {
        return read("find a game", [&](Connection& connection, std::string& error) {
            sqlite3_stmt* statement = connection.statement(query::FindHandedOut, error);
            if (!statement) {
                return StoreStatus::Unavailable;
            }
            Run run(statement);
            const int result = run.bind(id).step();
            if (result == SQLITE_DONE) {
                return StoreStatus::NotFound;
            }
            if (result != SQLITE_ROW) {
                error = connection.message();
                return StoreStatus::Unavailable;
            }
            game.id = id;
            game.seed = static_cast<std::uint32_t>(run.integer(0));
            game.handedOutMs = run.integer(1);
            ranked = run.integer(2) != 0;
            return StoreStatus::Ok;
        });
    }

    StoreStatus rank(const RankedGame& game, std::uint32_t& rank) override {
        return write("rank a game", [&](Connection& connection, std::string& error) {
            Transaction transaction(connection);
            if (!transaction.begin(error)) {
                return StoreStatus::Unavailable;
            }
            std::int64_t before = 0;
            const StoreStatus status = insertRanked(connection, game, before, error);
            if (status != StoreStatus::Ok) {
                return status;
            }
            if (!transaction.commit(error)) {
                return StoreStatus::Unavailable;
            }
            rank = static_cast<std::uint32_t>(before + 1);
            return StoreStatus::Ok;
        });
    }

    StoreStatus board(std::uint32_t limit, std::vector<BoardLine>& lines) override {
        return read("read the board", [&](Connection& connection, std::string& error) {
            sqlite3_stmt* statement = connection.statement(query::Board, error);
            if (!statement) {
                return StoreStatus::Unavailable;
            }
            Run run(statement);
            run.bind(std::int64_t{limit});
            std::vector<BoardLine> found;
            int result = SQLITE_OK;
            while ((result = run.step()) == SQLITE_ROW) {
                BoardLine line;
                line.rank = static_cast<std::uint32_t>(found.size() + 1);
                line.name = run.text(0);
                line.score = static_cast<std::uint32_t>(run.integer(1));
                line.level = static_cast<std::uint32_t>(run.integer(2));
                line.rankedMs = run.integer(3);
                line.id = run.text(4);
                found.push_back(std::move(line));
            }
            if (result != SQLITE_DONE) {
                error = connection.message();
                return StoreStatus::Unavailable;
            }
            lines = std::move(found);
            return StoreStatus::Ok;
        });
    }

    StoreStatus rankedGame(const std::string& id, RankedGame& game) override {
        return read("read a ranked game", [&](Connection& connection, std::string& error) {
            sqlite3_stmt* statement = connection.statement(query::RankedGame, error);
            if (!statement) {
                return StoreStatus::Unavailable;
            }
            Run run(statement);
            const int result = run.bind(id).step();
            if (result == SQLITE_DONE) {
                return StoreStatus::NotFound;
            }
            if (result != SQLITE_ROW) {
                error = connection.message();
                return StoreStatus::Unavailable;
            }
            game.id = id;
            game.name = run.text(0);
            game.score = static_cast<std::uint32_t>(run.integer(1));
            game.level = static_cast<std::uint32_t>(run.integer(2));
            game.frames = static_cast<std::uint64_t>(run.integer(3));
            game.rankedMs = run.integer(4);
            game.replay = run.blob(5);
            return StoreStatus::Ok;
        });
    }

    StoreStatus forgetUnrankedBefore(std::int64_t handedOutBeforeMs) override {
        return write("forget old seeds", [&](Connection& connection, std::string& error) {
            sqlite3_stmt* statement = connection.statement(query::ForgetUnranked, error);
            if (!statement) {
                return StoreStatus::Unavailable;
            }
            Run run(statement);
            if (run.bind(handedOutBeforeMs).step() != SQLITE_DONE) {
                error = connection.message();
                return StoreStatus::Unavailable;
            }
            return StoreStatus::Ok;
        });
    }

    [[nodiscard]] std::string lastError() const override {
        std::lock_guard<std::mutex> lock(errorLock_);
        return lastError_;
    }

  private:
    // Inside the transaction: NotFound, AlreadyRanked, or Ok with the number
    // of ranked games before this one, counted after its own insert.
    static StoreStatus insertRanked(Connection& connection, const RankedGame& game,
                                    std::int64_t& before, std::string& error) {
        sqlite3_stmt* exists = connection.statement(query::GameExists, error);
        sqlite3_stmt* insert = connection.statement(query::InsertRanked, error);
        sqlite3_stmt* count = connection.statement(query::CountBefore, error);
        if (!exists || !insert || !count) {
            return StoreStatus::Unavailable;
        }
        {
            Run run(exists);
            const int result = run.bind(game.id).step();
            if (result == SQLITE_DONE) {
                return StoreStatus::NotFound;
            }
            if (result != SQLITE_ROW) {
                error = connection.message();
                return StoreStatus::Unavailable;
            }
        }
        const std::int64_t score = game.score;
        const std::int64_t level = game.level;
        const auto frames = static_cast<std::int64_t>(game.frames);
        {
            Run run(insert);
            run.bind(game.id).bind(game.name).bind(score).bind(level).bind(frames).bind(
                game.rankedMs);
            if (run.bind(game.replay).step() != SQLITE_DONE) {
                error = connection.message();
                return StoreStatus::Unavailable;
            }
            if (sqlite3_changes(connection.db()) == 0) {
                return StoreStatus::AlreadyRanked;
            }
        }
        Run run(count);
        if (run.bind(score).bind(game.rankedMs).bind(game.id).step() != SQLITE_ROW) {
            error = connection.message();
            return StoreStatus::Unavailable;
        }
        before = run.integer(0);
        return StoreStatus::Ok;
    }

    // Where the file (and for a write, its folder, where SQLite makes its
    // -wal and -shm files whenever the file is opened anew) may not be used
    // now, says why, so that a board made read-only answers Unavailable at
    // once rather than on the next restart.
    bool mayUse(int mode, FileIdentity& identity, std::string& why) const {
        struct stat status {};
        if (stat(path_.c_str(), &status) != 0) {
            why = "cannot use " + path_ + ": " + errnoText(errno);
            return false;
        }
        identity = {status.st_dev, status.st_ino};
        if (!allows(path_, status, mode, why)) {
            return false;
        }
        if (mode != W_OK) {
            return true;
        }
        struct stat folderStatus {};
        if (stat(folder_.c_str(), &folderStatus) != 0) {
            why = "cannot use the folder " + folder_ + ": " + errnoText(errno);
            return false;
        }
        return allows(folder_, folderStatus, W_OK, why);
    }

    StoreStatus fail(const char* action, const std::string& why) {
        std::lock_guard<std::mutex> lock(errorLock_);
        lastError_ = std::string(action) + ": " + why;
        return StoreStatus::Unavailable;
    }

    // The writing connection, taken for one call, and given back at the end.
    struct WriterTurn {
        explicit WriterTurn(SqliteStore& store) : store(store) {
            std::unique_lock<std::mutex> lock(store.writerLock_);
            taken = store.writerFree_.wait_for(lock, kConnectionWait,
                                               [&] { return !store.writerTaken_; });
            if (taken) {
                store.writerTaken_ = true;
            }
        }
        WriterTurn(const WriterTurn&) = delete;
        WriterTurn& operator=(const WriterTurn&) = delete;
        ~WriterTurn() {
            if (taken) {
                {
                    std::lock_guard<std::mutex> lock(store.writerLock_);
                    store.writerTaken_ = false;
                }
                store.writerFree_.notify_one();
            }
        }
        SqliteStore& store;
        bool taken = false;
    };

    // Runs `work` on the writing connection, opened anew where the last call
    // left it failed or the file was replaced.
    template <typename Work>
    StoreStatus write(const char* action, Work work) {
        WriterTurn turn(*this);
        if (!turn.taken) {
            return fail(action, "the writes before it take too long");
        }
        std::string why;
        FileIdentity identity;
        if (!mayUse(W_OK, identity, why)) {
            return fail(action, why);
        }
        if (writer_ && !(writer_->identity == identity)) {
            writer_.reset();
        }
        if (!writer_ && !(writer_ = Connection::open(path_, Use::Writing, why))) {
            return fail(action, why);
        }
        const StoreStatus status = work(*writer_, why);
        if (status == StoreStatus::Unavailable || writer_->broken) {
            writer_.reset();
        }
        return status == StoreStatus::Unavailable ? fail(action, why) : status;
    }

    template <typename Work>
    StoreStatus read(const char* action, Work work) {
        std::string why;
        FileIdentity identity;
        if (!mayUse(R_OK, identity, why)) {
            return fail(action, why);
        }
        std::unique_ptr<Connection> reader = takeReader(identity, why);
        if (!reader) {
            return fail(action, why);
        }
        const StoreStatus status = work(*reader, why);
        if (status == StoreStatus::Unavailable) {
            reader.reset();
        }
        giveBack(std::move(reader));
        return status == StoreStatus::Unavailable ? fail(action, why) : status;
    }

    // An idle reader of this file, or a new one while fewer than
    // kMostReaders are open; else waits for one.
    std::unique_ptr<Connection> takeReader(const FileIdentity& identity, std::string& why) {
        std::unique_lock<std::mutex> lock(readersLock_);
        const bool free = readerFree_.wait_for(lock, kConnectionWait, [this] {
            return !idleReaders_.empty() || openReaders_ < kMostReaders;
        });
        if (!free) {
            why = "every connection is busy";
            return nullptr;
        }
        if (!idleReaders_.empty()) {
            std::unique_ptr<Connection> reader = std::move(idleReaders_.back());
            idleReaders_.pop_back();
            if (reader->identity == identity) {
                return reader;
            }
            --openReaders_;
        }
        ++openReaders_;
        lock.unlock();
        std::unique_ptr<Connection> reader = Connection::open(path_, Use::Reading, why);
        if (!reader) {
            giveBack(nullptr);
        }
        return reader;
    }

    // A reader back to the idle ones, or null for one closed.
    void giveBack(std::unique_ptr<Connection> reader) {
        {
            std::lock_guard<std::mutex> lock(readersLock_);
            if (reader) {
                idleReaders_.push_back(std::move(reader));
            } else {
                --openReaders_;
            }
        }
        readerFree_.notify_one();
    }

    std::string path_;
    std::string folder_;
    // Whose turn it is on the writer: a flag under a mutex, which a wait
    // with a limit can watch.
    std::mutex writerLock_;
    std::condition_variable writerFree_;
    bool writerTaken_ = false;
    std::unique_ptr<Connection> writer_;
    std::mutex readersLock_;
    std::condition_variable readerFree_;
    std::vector<std::unique_ptr<Connection>> idleReaders_;
    std::size_t openReaders_ = 0;
    mutable std::mutex errorLock_;
    std::string lastError_;
};

// WAL, kept in the file: a commit is one append to the log, and readers
// read the last commit beside the writer. Switching to it needs the file to
// itself for a moment, and there SQLite answers busy at once rather than
// wait (its busy handler is not called): so a server that starts beside
// another waits here, as the handler would, until the file is in WAL.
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

}  // namespace

std::unique_ptr<ScoreStore> openSqliteStore(const std::string& path, std::string& error) {
    std::unique_ptr<Connection> writer = Connection::open(path, Use::Writing, error);
    if (!writer || !switchToWal(*writer, error)) {
        return nullptr;
    }
    // Several servers may start at once on one file: the immediate
    // transaction lets one make the schema while the others wait.
    const std::string schema =
        std::string("BEGIN IMMEDIATE;") + board_sql::kSqliteSchema + "COMMIT;";
    if (!writer->exec(schema.c_str(), error)) {
        return nullptr;
    }
    return std::make_unique<SqliteStore>(path, std::move(writer));
}
