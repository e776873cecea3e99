#include "platform/scores/postgres_store.h"

#include <libpq-fe.h>
#include <poll.h>

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/scores/board_sql.h"

namespace {

using Clock = std::chrono::steady_clock;

// Connections open at once. A call holds one for a few statements, so a
// handful serve the server's threads, and several servers fit in one
// database's connection limit.
constexpr std::size_t kMostConnections = 4;
// libpq's own limit on making a connection (a stopped server refuses at
// once; an address that does not answer waits this long).
constexpr const char* kConnectSeconds = "5";
// The server ends a statement that runs longer, and a transaction left idle
// (a server of ours frozen mid-call) is ended after the second.
constexpr const char* kSessionLimits =
    "SET statement_timeout = '10s'; SET idle_in_transaction_session_timeout = '60s'";
// One call's own limit, from asking for a connection to its last answer: a
// server that neither answers nor closes the connection (frozen, or behind
// a cut network) costs this much, never a thread for good.
constexpr auto kCallLimit = std::chrono::seconds(15);

// Error codes that tell a statement's own outcome, not a failure.
constexpr const char* kUniqueViolation = "23505";
constexpr const char* kForeignKeyViolation = "23503";
// Bytes that are not UTF-8, in an id a client sent: no game has that id.
constexpr const char* kNotUtf8 = "22021";

// The board's statements, prepared on each connection by these names.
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
    QueryCount
};
}  // namespace query
constexpr std::array<const char*, query::QueryCount> kQueries = {
    board_sql::kHandOut,      board_sql::kFindHandedOut,  board_sql::kGameExists,
    board_sql::kInsertRanked, board_sql::kCountBefore,    board_sql::kBoard,
    board_sql::kRankedGame,   board_sql::kForgetUnranked,
};
constexpr std::array<const char*, query::QueryCount> kNames = {
    "hand_out",     "find_handed_out", "game_exists", "insert_ranked",
    "count_before", "board",           "ranked_game", "forget_unranked",
};

// Several servers may start at once on one database; CREATE ... IF NOT
// EXISTS is not safe against itself, so the schema is made under a lock of
// the transaction's (its number: "zelmur" in ASCII).
const std::string kMakeSchema =
    std::string("BEGIN; SELECT pg_advisory_xact_lock(134576029398386);") +
    board_sql::kPostgresSchema + "COMMIT;";

// libpq's messages span lines ("…failed: …\n\tIs the server running…"):
// the log wants one.
std::string oneLine(const char* text) {
    std::string line;
    bool space = false;
    for (const char* c = text ? text : ""; *c; ++c) {
        if (*c == '\n' || *c == '\r' || *c == '\t' || *c == ' ') {
            space = !line.empty();
            continue;
        }
        if (space) {
            line += ' ';
            space = false;
        }
        line += *c;
    }
    return line.empty() ? "no reason given" : line;
}

using Result = std::unique_ptr<PGresult, decltype(&PQclear)>;

Result noResult() { return Result(nullptr, &PQclear); }

// A parameter as PostgreSQL reads it: numbers and text as text, bytes as
// bytes (binary), so nothing is ever spelt into a query.
struct Parameter {
    std::string text;
    const std::vector<std::uint8_t>* bytes = nullptr;
};

Parameter number(std::int64_t value) { return Parameter{std::to_string(value), nullptr}; }
Parameter text(const std::string& value) { return Parameter{value, nullptr}; }
Parameter bytes(const std::vector<std::uint8_t>& value) { return Parameter{{}, &value}; }

// Answers come binary: integers big-endian in 1 (a boolean), 4 or 8 bytes.
std::int64_t integerAt(const PGresult* result, int row, int column) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(PQgetvalue(result, row, column));
    const int length = PQgetlength(result, row, column);
    std::uint64_t value = 0;
    for (int i = 0; i < length; ++i) {
        value = (value << 8) | bytes[i];
    }
    if (length == 4) {
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
    }
    return static_cast<std::int64_t>(value);
}

std::string textAt(const PGresult* result, int row, int column) {
    return std::string(PQgetvalue(result, row, column), PQgetlength(result, row, column));
}

std::vector<std::uint8_t> bytesAt(const PGresult* result, int row, int column) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(PQgetvalue(result, row, column));
    return std::vector<std::uint8_t>(bytes, bytes + PQgetlength(result, row, column));
}

bool hasCode(const PGresult* result, const char* code) {
    const char* state = PQresultErrorField(result, PG_DIAG_SQLSTATE);
    return state && std::strcmp(state, code) == 0;
}

// A text parameter ends at its first NUL byte, and PostgreSQL's text holds
// none: an id with one would be read as another, shorter id.
bool namesNoGame(const std::string& id) { return id.find('\0') != std::string::npos; }

class Connection {
  public:
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection() { PQfinish(conn_); }

    // Our limits first and the caller's connection string after them, so
    // that what it says wins.
    static std::unique_ptr<Connection> open(const std::string& conninfo, Clock::time_point deadline,
                                            std::string& error) {
        const char* keys[] = {"connect_timeout",  "keepalives",
                              "keepalives_idle",  "keepalives_interval",
                              "keepalives_count", "tcp_user_timeout",
                              "application_name", "client_encoding",
                              "dbname",           nullptr};
        const char* values[] = {
            kConnectSeconds,  "1",    "5", "2", "3", "10000", "zelmur-scores", "UTF8",
            conninfo.c_str(), nullptr};
        std::unique_ptr<Connection> connection(new Connection(PQconnectdbParams(keys, values, 1)));
        if (!connection->conn_ || PQstatus(connection->conn_) != CONNECTION_OK) {
            error = connection->message();
            return nullptr;
        }
        // The server's notices ("relation … already exists, skipping")
        // would go to the standard error, which is the request log's.
        PQsetNoticeProcessor(
            connection->conn_, [](void*, const char*) {}, nullptr);
        // Sent without waiting, so that a call's own limit holds.
        if (PQsetnonblocking(connection->conn_, 1) != 0 ||
            !connection->succeeds(PQsendQuery(connection->conn_, kSessionLimits), deadline,
                                  error)) {
            return nullptr;
        }
        return connection;
    }

    // The answer to a prepared statement, or null where the connection
    // failed (the reason in `error`); an answer may be an error of its own.
    Result run(query::Id query, const std::vector<Parameter>& parameters,
               Clock::time_point deadline, std::string& error) {
        if (!prepared_[query]) {
            if (!succeeds(PQsendPrepare(conn_, kNames[query], kQueries[query], 0, nullptr),
                          deadline, error)) {
                return noResult();
            }
            prepared_[query] = true;
        }
        std::vector<const char*> values;
        std::vector<int> lengths;
        std::vector<int> formats;
        for (const Parameter& parameter : parameters) {
            if (parameter.bytes) {
                static const char kNone = 0;
                values.push_back(parameter.bytes->empty()
                                     ? &kNone
                                     : reinterpret_cast<const char*>(parameter.bytes->data()));
                lengths.push_back(static_cast<int>(parameter.bytes->size()));
                formats.push_back(1);
            } else {
                values.push_back(parameter.text.c_str());
                lengths.push_back(0);
                formats.push_back(0);
            }
        }
        const int sent = PQsendQueryPrepared(conn_, kNames[query], static_cast<int>(values.size()),
                                             values.data(), lengths.data(), formats.data(), 1);
        return answer(sent, deadline, error);
    }

    // Text without parameters: BEGIN, COMMIT, ROLLBACK.
    bool command(const char* sql, Clock::time_point deadline, std::string& error) {
        return succeeds(PQsendQuery(conn_, sql), deadline, error);
    }

    // Found broken, or left mid-answer by a call's limit: never used again.
    [[nodiscard]] bool broken() const { return timedOut_ || PQstatus(conn_) != CONNECTION_OK; }
    [[nodiscard]] bool inTransaction() const { return PQtransactionStatus(conn_) != PQTRANS_IDLE; }

    // Whether an idle connection is still open: a server that shut down
    // has said goodbye and hung up, which a look at the socket sees before
    // libpq does.
    bool stillOpen() {
        pollfd socket{PQsocket(conn_), POLLIN | POLLRDHUP, 0};
        if (poll(&socket, 1, 0) > 0 && (socket.revents & (POLLRDHUP | POLLHUP | POLLERR))) {
            return false;
        }
        return PQconsumeInput(conn_) == 1 && PQstatus(conn_) == CONNECTION_OK;
    }

    [[nodiscard]] std::string message() const { return oneLine(PQerrorMessage(conn_)); }

  private:
    explicit Connection(PGconn* conn) : conn_(conn) {}

    bool succeeds(int sent, Clock::time_point deadline, std::string& error) {
        Result result = answer(sent, deadline, error);
        if (!result) {
            return false;
        }
        const ExecStatusType status = PQresultStatus(result.get());
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
            error = oneLine(PQresultErrorMessage(result.get()));
            return false;
        }
        return true;
    }

    // Sends what was queued and waits for the last result, no longer than
    // the deadline.
    Result answer(int sent, Clock::time_point deadline, std::string& error) {
        if (!sent) {
            error = message();
            return noResult();
        }
        for (int flushed; (flushed = PQflush(conn_)) != 0;) {
            if (flushed < 0 || !await(POLLOUT | POLLIN, deadline, error)) {
                return fail(error);
            }
            if (!PQconsumeInput(conn_)) {
                return fail(error);
            }
        }
        Result last = noResult();
        for (;;) {
            while (PQisBusy(conn_)) {
                if (!await(POLLIN, deadline, error) || !PQconsumeInput(conn_)) {
                    return fail(error);
                }
            }
            PGresult* next = PQgetResult(conn_);
            if (!next) {
                break;
            }
            // Of several results (a text of several commands), the first
            // error, else the last.
            if (!last || PQresultStatus(last.get()) != PGRES_FATAL_ERROR) {
                last.reset(next);
            } else {
                PQclear(next);
            }
        }
        if (!last) {
            error = message();
        }
        return last;
    }

    bool await(short events, Clock::time_point deadline, std::string& error) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        pollfd socket{PQsocket(conn_), events, 0};
        const int ready = left.count() > 0 ? poll(&socket, 1, static_cast<int>(left.count())) : 0;
        if (ready > 0) {
            return true;
        }
        timedOut_ = true;
        error = ready == 0 ? "the database did not answer in time" : "cannot wait for the database";
        return false;
    }

    Result fail(std::string& error) {
        if (!timedOut_) {
            error = message();
        }
        return noResult();
    }

    PGconn* conn_;
    std::array<bool, query::QueryCount> prepared_{};
    bool timedOut_ = false;
};

// What a call does on a connection, with its deadline and its reason for
// an Unavailable.
struct Call {
    Connection& connection;
    Clock::time_point deadline;
    std::string error;
    int statements = 0;

    Result run(query::Id query, const std::vector<Parameter>& parameters) {
        ++statements;
        return connection.run(query, parameters, deadline, error);
    }
    bool command(const char* sql) {
        ++statements;
        return connection.command(sql, deadline, error);
    }
    // An answer that is a failure of its own: said, and Unavailable.
    StoreStatus failed(const Result& result) {
        if (result) {
            error = oneLine(PQresultErrorMessage(result.get()));
        }
        return StoreStatus::Unavailable;
    }
};

bool isOk(const Result& result) {
    return result && (PQresultStatus(result.get()) == PGRES_COMMAND_OK ||
                      PQresultStatus(result.get()) == PGRES_TUPLES_OK);
}

class PostgresStore final : public ScoreStore {
  public:
    // The connection that made the schema serves as the pool's first.
    PostgresStore(std::string conninfo, std::unique_ptr<Connection> first)
        : conninfo_(std::move(conninfo)) {
        idle_.push_back(std::move(first));
        open_ = 1;
    }

    StoreStatus handOut(const HandedOutGame& game) override {
        return withConnection("hand out a seed", [&](Call& call) {
            Result result = call.run(query::HandOut,
                                     {text(game.id), number(game.seed), number(game.handedOutMs)});
            if (isOk(result)) {
                return StoreStatus::Ok;
            }
            if (result && hasCode(result.get(), kUniqueViolation)) {
                call.error = "a game of that id was handed out already";
                return StoreStatus::Unavailable;
            }
            return call.failed(result);
        });
    }

    StoreStatus findHandedOut(const std::string& id, HandedOutGame& game, bool& ranked) override {
        if (namesNoGame(id)) {
            return StoreStatus::NotFound;
        }
        return withConnection("find a game", [&](Call& call) {
            Result result = call.run(query::FindHandedOut, {text(id)});
            if (result && hasCode(result.get(), kNotUtf8)) {
                return StoreStatus::NotFound;
            }
            if (!isOk(result)) {
                return call.failed(result);
            }
            if (PQntuples(result.get()) == 0) {
                return StoreStatus::NotFound;
            }
            game.id = id;
            game.seed = static_cast<std::uint32_t>(integerAt(result.get(), 0, 0));
            game.handedOutMs = integerAt(result.get(), 0, 1);
            ranked = integerAt(result.get(), 0, 2) != 0;
            return StoreStatus::Ok;
        });
    }

    StoreStatus rank(const RankedGame& game, std::uint32_t& rank) override {
        if (namesNoGame(game.id)) {
            return StoreStatus::NotFound;
        }
        return withConnection("rank a game", [&](Call& call) {
            if (!call.command("BEGIN")) {
                return StoreStatus::Unavailable;
            }
            Result found = call.run(query::GameExists, {text(game.id)});
            if (found && hasCode(found.get(), kNotUtf8)) {
                return StoreStatus::NotFound;
            }
            if (!isOk(found)) {
                return call.failed(found);
            }
            if (PQntuples(found.get()) == 0) {
                return StoreStatus::NotFound;
            }
            // A second writer of the same id waits here for the first to
            // end, then inserts nothing.
            Result inserted =
                call.run(query::InsertRanked,
                         {text(game.id), text(game.name), number(game.score), number(game.level),
                          number(static_cast<std::int64_t>(game.frames)), number(game.rankedMs),
                          bytes(game.replay)});
            if (inserted && hasCode(inserted.get(), kForeignKeyViolation)) {
                return StoreStatus::NotFound;  // its seed forgotten meanwhile
            }
            if (!isOk(inserted)) {
                return call.failed(inserted);
            }
            if (std::strcmp(PQcmdTuples(inserted.get()), "0") == 0) {
                return StoreStatus::AlreadyRanked;
            }
            Result counted = call.run(query::CountBefore,
                                      {number(game.score), number(game.rankedMs), text(game.id)});
            if (!isOk(counted) || PQntuples(counted.get()) != 1) {
                return call.failed(counted);
            }
            const std::int64_t before = integerAt(counted.get(), 0, 0);
            if (!call.command("COMMIT")) {
                return StoreStatus::Unavailable;
            }
            rank = static_cast<std::uint32_t>(before + 1);
            return StoreStatus::Ok;
        });
    }

    StoreStatus board(std::uint32_t limit, std::vector<BoardLine>& lines) override {
        return withConnection("read the board", [&](Call& call) {
            Result result = call.run(query::Board, {number(limit)});
            if (!isOk(result)) {
                return call.failed(result);
            }
            std::vector<BoardLine> found(PQntuples(result.get()));
            for (int row = 0; row < static_cast<int>(found.size()); ++row) {
                BoardLine& line = found[row];
                line.rank = static_cast<std::uint32_t>(row + 1);
                line.name = textAt(result.get(), row, 0);
                line.score = static_cast<std::uint32_t>(integerAt(result.get(), row, 1));
                line.level = static_cast<std::uint32_t>(integerAt(result.get(), row, 2));
                line.rankedMs = integerAt(result.get(), row, 3);
                line.id = textAt(result.get(), row, 4);
            }
            lines = std::move(found);
            return StoreStatus::Ok;
        });
    }

    StoreStatus rankedGame(const std::string& id, RankedGame& game) override {
        if (namesNoGame(id)) {
            return StoreStatus::NotFound;
        }
        return withConnection("read a ranked game", [&](Call& call) {
            Result result = call.run(query::RankedGame, {text(id)});
            if (result && hasCode(result.get(), kNotUtf8)) {
                return StoreStatus::NotFound;
            }
            if (!isOk(result)) {
                return call.failed(result);
            }
            if (PQntuples(result.get()) == 0) {
                return StoreStatus::NotFound;
            }
            game.id = id;
            game.name = textAt(result.get(), 0, 0);
            game.score = static_cast<std::uint32_t>(integerAt(result.get(), 0, 1));
            game.level = static_cast<std::uint32_t>(integerAt(result.get(), 0, 2));
            game.frames = static_cast<std::uint64_t>(integerAt(result.get(), 0, 3));
            game.rankedMs = integerAt(result.get(), 0, 4);
            game.replay = bytesAt(result.get(), 0, 5);
            return StoreStatus::Ok;
        });
    }

    StoreStatus forgetUnrankedBefore(std::int64_t handedOutBeforeMs) override {
        return withConnection("forget old seeds", [&](Call& call) {
            // A game ranked while the delete looked at its seed makes the
            // delete fail on the reference; then it looks again.
            for (int attempt = 0; attempt < 3; ++attempt) {
                Result result = call.run(query::ForgetUnranked, {number(handedOutBeforeMs)});
                if (isOk(result)) {
                    return StoreStatus::Ok;
                }
                if (!result || !hasCode(result.get(), kForeignKeyViolation)) {
                    return call.failed(result);
                }
            }
            call.error = "games kept being ranked while their seeds were forgotten";
            return StoreStatus::Unavailable;
        });
    }

    [[nodiscard]] std::string lastError() const override {
        std::lock_guard<std::mutex> lock(errorLock_);
        return lastError_;
    }

  private:
    StoreStatus fail(const char* action, const std::string& why) {
        std::lock_guard<std::mutex> lock(errorLock_);
        lastError_ = std::string(action) + ": " + why;
        return StoreStatus::Unavailable;
    }

    // Runs `work` on a connection of the pool. A connection found broken is
    // closed, and the next call opens a new one, so the store comes back by
    // itself once the database does. Where an idle connection turns out
    // broken at the call's first statement (the server restarted since),
    // nothing was done: the call is tried once more on a new connection.
    template <typename Work>
    StoreStatus withConnection(const char* action, Work work) {
        const Clock::time_point deadline = Clock::now() + kCallLimit;
        for (int attempt = 0;; ++attempt) {
            std::string why;
            bool reused = false;
            std::unique_ptr<Connection> connection = take(deadline, reused, why);
            if (!connection) {
                return fail(action, why);
            }
            Call call{*connection, deadline, {}, 0};
            const StoreStatus status = work(call);
            if (!connection->broken() && connection->inTransaction()) {
                std::string ignored;
                connection->command("ROLLBACK", deadline, ignored);
            }
            const bool broken = connection->broken() || connection->inTransaction();
            giveBack(broken ? nullptr : std::move(connection));
            if (status != StoreStatus::Unavailable) {
                return status;
            }
            if (!(broken && reused && call.statements == 1 && attempt == 0)) {
                return fail(action, call.error);
            }
        }
    }

    std::unique_ptr<Connection> take(Clock::time_point deadline, bool& reused, std::string& why) {
        std::unique_lock<std::mutex> lock(poolLock_);
        while (!idle_.empty() || open_ < kMostConnections ||
               connectionFree_.wait_until(lock, deadline) == std::cv_status::no_timeout) {
            if (!idle_.empty()) {
                std::unique_ptr<Connection> connection = std::move(idle_.back());
                idle_.pop_back();
                if (connection->stillOpen()) {
                    reused = true;
                    return connection;
                }
                --open_;
                continue;
            }
            if (open_ < kMostConnections) {
                ++open_;
                lock.unlock();
                std::unique_ptr<Connection> connection = Connection::open(conninfo_, deadline, why);
                if (!connection) {
                    giveBack(nullptr);
                }
                return connection;
            }
        }
        why = "every connection to the database is busy";
        return nullptr;
    }

    // A connection back to the idle ones, or null for one closed.
    void giveBack(std::unique_ptr<Connection> connection) {
        {
            std::lock_guard<std::mutex> lock(poolLock_);
            if (connection) {
                idle_.push_back(std::move(connection));
            } else {
                --open_;
            }
        }
        connectionFree_.notify_one();
    }

    std::string conninfo_;
    std::mutex poolLock_;
    std::condition_variable connectionFree_;
    std::vector<std::unique_ptr<Connection>> idle_;
    std::size_t open_ = 0;
    mutable std::mutex errorLock_;
    std::string lastError_;
};

}  // namespace

std::unique_ptr<ScoreStore> openPostgresStore(const std::string& conninfo, std::string& error) {
    const Clock::time_point deadline = Clock::now() + kCallLimit;
    std::unique_ptr<Connection> connection = Connection::open(conninfo, deadline, error);
    if (!connection) {
        error = "cannot reach the PostgreSQL database: " + error;
        return nullptr;
    }
    if (!connection->command(kMakeSchema.c_str(), deadline, error)) {
        error = "cannot make the board's tables in PostgreSQL: " + error;
        return nullptr;
    }
    return std::make_unique<PostgresStore>(conninfo, std::move(connection));
}
