#include "platform/scores/postgres_connection.h"

#include <poll.h>

namespace postgres {
namespace {

// libpq's own limit on making a connection (a stopped server refuses at
// once; an address that does not answer waits this long).
constexpr const char* kConnectSeconds = "5";
// The server ends a statement that runs longer, and a transaction left idle
// (a server of ours frozen mid-call) is ended after the second.
constexpr const char* kSessionLimits =
    "SET statement_timeout = '10s'; SET idle_in_transaction_session_timeout = '60s'";

// The names the board's statements are prepared by, in board_sql::Query's
// order.
constexpr std::array<const char*, board_sql::kQueryCount> kNames = {
    "hand_out",     "find_handed_out", "game_exists", "insert_ranked",
    "count_before", "board",           "ranked_game", "forget_unranked",
    "refuse",
};

}  // namespace

Connection::~Connection() { PQfinish(conn_); }

std::unique_ptr<Connection> Connection::open(const std::string& conninfo,
                                             Clock::time_point deadline, std::string& error) {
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
    // The server's notices ("relation … already exists, skipping") would go
    // to the standard error, which is the request log's.
    PQsetNoticeProcessor(
        connection->conn_, [](void*, const char*) {}, nullptr);
    // Sent without waiting, so that a call's own limit holds.
    if (PQsetnonblocking(connection->conn_, 1) != 0 ||
        !connection->succeeds(PQsendQuery(connection->conn_, kSessionLimits), deadline, error)) {
        return nullptr;
    }
    return connection;
}

Result Connection::run(board_sql::Query query, const std::vector<Parameter>& parameters,
                       Clock::time_point deadline, std::string& error) {
    const std::size_t slot = board_sql::index(query);
    if (!prepared_[slot]) {
        if (!succeeds(PQsendPrepare(conn_, kNames[slot], board_sql::kQueryTexts[slot], 0, nullptr),
                      deadline, error)) {
            return Result();
        }
        prepared_[slot] = true;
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
    const int sent = PQsendQueryPrepared(conn_, kNames[slot], static_cast<int>(values.size()),
                                         values.data(), lengths.data(), formats.data(), 1);
    return answer(sent, deadline, error);
}

bool Connection::command(const char* sql, Clock::time_point deadline, std::string& error) {
    return succeeds(PQsendQuery(conn_, sql), deadline, error);
}

bool Connection::broken() const { return timedOut_ || PQstatus(conn_) != CONNECTION_OK; }

bool Connection::inTransaction() const { return PQtransactionStatus(conn_) != PQTRANS_IDLE; }

bool Connection::stillOpen() {
    pollfd socket{PQsocket(conn_), POLLIN | POLLRDHUP, 0};
    if (poll(&socket, 1, 0) > 0 && (socket.revents & (POLLRDHUP | POLLHUP | POLLERR))) {
        return false;
    }
    return PQconsumeInput(conn_) == 1 && PQstatus(conn_) == CONNECTION_OK;
}

std::string Connection::message() const { return oneLine(PQerrorMessage(conn_)); }

bool Connection::succeeds(int sent, Clock::time_point deadline, std::string& error) {
    Result result = answer(sent, deadline, error);
    if (!result) {
        return false;
    }
    if (!isOk(result)) {
        error = oneLine(PQresultErrorMessage(result.get()));
        return false;
    }
    return true;
}

// Sends what was queued and waits for the last result, no longer than the
// deadline.
Result Connection::answer(int sent, Clock::time_point deadline, std::string& error) {
    if (!sent) {
        error = message();
        return Result();
    }
    for (int flushed; (flushed = PQflush(conn_)) != 0;) {
        if (flushed < 0 || !await(POLLOUT | POLLIN, deadline, error)) {
            return fail(error);
        }
        if (!PQconsumeInput(conn_)) {
            return fail(error);
        }
    }
    Result last;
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
        // Of several results (a text of several commands), the first error,
        // else the last.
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

bool Connection::await(short events, Clock::time_point deadline, std::string& error) {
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

Result Connection::fail(std::string& error) {
    if (!timedOut_) {
        error = message();
    }
    return Result();
}

}  // namespace postgres
