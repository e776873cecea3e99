#include "platform/scores/postgres_store.h"

#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/scores/board_sql.h"
#include "platform/scores/connection_pool.h"
#include "platform/scores/postgres_address.h"
#include "platform/scores/postgres_call.h"
#include "platform/scores/postgres_connection.h"
#include "platform/scores/postgres_values.h"
#include "platform/scores/store_failure.h"

namespace {

using board_sql::Query;
using postgres::Call;
using postgres::Clock;
using postgres::Connection;
using postgres::Result;
using Pool = ConnectionPool<Connection>;

// Connections open at once. A call holds one for a few statements, so a
// handful serve the server's threads, and several servers fit in one
// database's connection limit.
constexpr std::size_t kMostConnections = 4;
// One call's own limit, from asking for a connection to its last answer: a
// server that neither answers nor closes the connection (frozen, or behind
// a cut network) costs this much, never a thread for good.
constexpr auto kCallLimit = std::chrono::seconds(15);

// Error codes that tell a statement's own outcome, not a failure.
constexpr const char* kUniqueViolation = "23505";
constexpr const char* kForeignKeyViolation = "23503";

// Several servers may start at once on one database; CREATE ... IF NOT
// EXISTS is not safe against itself, so the schema is made under a lock of
// the transaction's (its number: "zelmur" in ASCII).
const std::string kMakeSchema =
    std::string("BEGIN; SELECT pg_advisory_xact_lock(134576029398386);") +
    board_sql::kPostgresSchema + "COMMIT;";

// A text parameter ends at its first NUL byte, and PostgreSQL's text holds
// none: an id with one would be read as another, shorter id.
bool namesNoGame(const std::string& id) { return id.find('\0') != std::string::npos; }

class PostgresStore final : public ScoreStore {
  public:
    // The connection that made the schema serves as the pool's first.
    PostgresStore(std::string conninfo, postgres::Address address,
                  std::unique_ptr<Connection> first)
        : conninfo_(std::move(conninfo)), address_(std::move(address)), pool_(kMostConnections) {
        pool_.add(std::move(first));
    }

    StoreStatus handOut(const HandedOutGame& game) override {
        using postgres::number;
        return withConnection("hand out a seed", [&](Call& call) {
            Result result = call.run(Query::HandOut, {postgres::text(game.id), number(game.seed),
                                                      number(game.handedOutMs)});
            if (postgres::isOk(result)) {
                return StoreStatus::Ok;
            }
            if (postgres::hasCode(result, kUniqueViolation)) {
                call.error = "a game of that id was handed out already";
                return StoreStatus::Unavailable;
            }
            return call.failed(result);
        });
    }

    StoreStatus findHandedOut(const std::string& id, HandedOutGame& game, bool& ranked) override {
        return findGame("find a game", Query::FindHandedOut, id, [&](const PGresult* row) {
            game.id = id;
            game.seed = static_cast<std::uint32_t>(postgres::integerAt(row, 0, 0));
            game.handedOutMs = postgres::integerAt(row, 0, 1);
            ranked = postgres::integerAt(row, 0, 2) != 0;
            game.refused = postgres::integerAt(row, 0, 3) != 0;
        });
    }

    StoreStatus refuse(const std::string& id, std::int64_t refusedMs) override {
        if (namesNoGame(id)) {
            return StoreStatus::NotFound;
        }
        return withConnection("spend a refused game", [&](Call& call) {
            Result result =
                call.run(Query::Refuse, {postgres::text(id), postgres::number(refusedMs)});
            if (postgres::hasCode(result, kForeignKeyViolation)) {
                return StoreStatus::NotFound;  // its seed forgotten, or never handed out
            }
            return postgres::isOk(result) ? StoreStatus::Ok : call.failed(result);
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
            std::int64_t before = 0;
            const StoreStatus status = insertRanked(call, game, before);
            if (status != StoreStatus::Ok) {
                return status;
            }
            if (!call.command("COMMIT")) {
                return StoreStatus::Unavailable;
            }
            rank = static_cast<std::uint32_t>(before + 1);
            return StoreStatus::Ok;
        });
    }

    StoreStatus board(std::uint32_t limit, std::vector<BoardLine>& lines) override {
        return withConnection("read the board", [&](Call& call) {
            Result result = call.run(Query::Board, {postgres::number(limit)});
            if (!postgres::isOk(result)) {
                return call.failed(result);
            }
            std::vector<BoardLine> found(PQntuples(result.get()));
            for (int row = 0; row < static_cast<int>(found.size()); ++row) {
                BoardLine& line = found[row];
                line.rank = static_cast<std::uint32_t>(row + 1);
                line.name = postgres::textAt(result.get(), row, 0);
                line.score = static_cast<std::uint32_t>(postgres::integerAt(result.get(), row, 1));
                line.level = static_cast<std::uint32_t>(postgres::integerAt(result.get(), row, 2));
                line.rankedMs = postgres::integerAt(result.get(), row, 3);
                line.id = postgres::textAt(result.get(), row, 4);
            }
            lines = std::move(found);
            return StoreStatus::Ok;
        });
    }

    StoreStatus rankedGame(const std::string& id, RankedGame& game) override {
        return findGame("read a ranked game", Query::RankedGame, id, [&](const PGresult* row) {
            game.id = id;
            game.name = postgres::textAt(row, 0, 0);
            game.score = static_cast<std::uint32_t>(postgres::integerAt(row, 0, 1));
            game.level = static_cast<std::uint32_t>(postgres::integerAt(row, 0, 2));
            game.frames = static_cast<std::uint64_t>(postgres::integerAt(row, 0, 3));
            game.rankedMs = postgres::integerAt(row, 0, 4);
            game.replay = postgres::bytesAt(row, 0, 5);
        });
    }

    StoreStatus forgetUnrankedBefore(std::int64_t handedOutBeforeMs) override {
        return withConnection("forget old seeds", [&](Call& call) {
            // A game ranked while the delete looked at its seed makes the
            // delete fail on the reference; then it looks again.
            for (int attempt = 0; attempt < 3; ++attempt) {
                Result result =
                    call.run(Query::ForgetUnranked, {postgres::number(handedOutBeforeMs)});
                if (postgres::isOk(result)) {
                    return StoreStatus::Ok;
                }
                if (!postgres::hasCode(result, kForeignKeyViolation)) {
                    return call.failed(result);
                }
            }
            call.error = "games kept being ranked while their seeds were forgotten";
            return StoreStatus::Unavailable;
        });
    }

    [[nodiscard]] std::string lastError() const override { return failure_.text(); }

  private:
    // Hands `copy` the row `query` finds by a game's id.
    template <typename Copy>
    StoreStatus findGame(const char* action, Query query, const std::string& id, Copy copy) {
        if (namesNoGame(id)) {
            return StoreStatus::NotFound;
        }
        return withConnection(action, [&](Call& call) {
            Result row;
            const StoreStatus status = call.findById(query, id, row);
            if (status == StoreStatus::Ok) {
                copy(row.get());
            }
            return status;
        });
    }

    // Inside the transaction: NotFound, AlreadyRanked, or Ok with the number
    // of ranked games before this one, counted after its own insert.
    static StoreStatus insertRanked(Call& call, const RankedGame& game, std::int64_t& before) {
        using postgres::number;
        using postgres::text;
        Result found;
        const StoreStatus status = call.findById(Query::GameExists, game.id, found);
        if (status != StoreStatus::Ok) {
            return status;
        }
        // A second writer of the same id waits here for the first to end,
        // then inserts nothing.
        Result inserted =
            call.run(Query::InsertRanked,
                     {text(game.id), text(game.name), number(game.score), number(game.level),
                      number(static_cast<std::int64_t>(game.frames)), number(game.rankedMs),
                      postgres::bytes(game.replay)});
        if (postgres::hasCode(inserted, kForeignKeyViolation)) {
            return StoreStatus::NotFound;  // its seed forgotten meanwhile
        }
        if (!postgres::isOk(inserted)) {
            return call.failed(inserted);
        }
        if (std::strcmp(PQcmdTuples(inserted.get()), "0") == 0) {
            return StoreStatus::AlreadyRanked;
        }
        Result counted = call.run(Query::CountBefore,
                                  {number(game.score), number(game.rankedMs), text(game.id)});
        if (!postgres::isOk(counted) || PQntuples(counted.get()) != 1) {
            return call.failed(counted);
        }
        before = postgres::integerAt(counted.get(), 0, 0);
        return StoreStatus::Ok;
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
            Pool::Lease lease(pool_, deadline,
                              [](Connection& connection) { return connection.stillOpen(); });
            if (!lease) {
                return failure_.note(action, "every connection to the database is busy");
            }
            std::unique_ptr<Connection>& connection = lease.connection;
            const bool reused = connection != nullptr;
            std::string why;
            if (!reused && !(connection = Connection::open(conninfo_, deadline, why))) {
                return failure_.note(action, address_.scrub(why));
            }
            Call call{*connection, deadline, {}, 0};
            const StoreStatus status = work(call);
            if (!connection->broken() && connection->inTransaction()) {
                std::string ignored;
                connection->command("ROLLBACK", deadline, ignored);
            }
            const bool broken = connection->broken() || connection->inTransaction();
            if (broken) {
                connection.reset();
            }
            if (status != StoreStatus::Unavailable) {
                return status;
            }
            if (!(broken && reused && call.statements == 1 && attempt == 0)) {
                return failure_.note(action, address_.scrub(call.error));
            }
        }
    }

    std::string conninfo_;
    // What a failure's message must not repeat of the connection string.
    postgres::Address address_;
    Pool pool_;
    LastFailure failure_;
};

}  // namespace

std::unique_ptr<ScoreStore> openPostgresStore(const std::string& conninfo, std::string& error) {
    // A string libpq cannot read is never handed to it to connect: its
    // message would quote the string, password and all.
    postgres::Address address = postgres::readAddress(conninfo);
    if (!address.readable) {
        error = address.why;
        return nullptr;
    }
    const Clock::time_point deadline = Clock::now() + kCallLimit;
    std::unique_ptr<Connection> connection = Connection::open(conninfo, deadline, error);
    if (!connection) {
        error = "cannot reach the PostgreSQL database " + address.shown + ": " + address.scrub(error);
        return nullptr;
    }
    if (!connection->command(kMakeSchema.c_str(), deadline, error)) {
        error = "cannot make the board's tables in the PostgreSQL database " + address.shown + ": " +
                address.scrub(error);
        return nullptr;
    }
    return std::make_unique<PostgresStore>(conninfo, std::move(address), std::move(connection));
}
