/*
 * Keeps the score board in an SQLite file and answers the store's calls from it. Each call passes
 * a lambda to `read` or `write`, and both go through `onConnection`, which borrows a connection,
 * checks the file, reopens where needed and then runs the lambda. Reads and writes draw on
 * separate pools, so a long write does not use up a reader's turn. Unavailable is noted as the
 * last failure and costs the connection; other statuses pass through unchanged. `openSqliteStore`
 * has to prepare the file before a store is built on it.
 */
#include "platform/scores/sqlite_store.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/scores/board_sql.h"
#include "platform/scores/connection_pool.h"
#include "platform/scores/sqlite_connection.h"
#include "platform/scores/sqlite_file.h"
#include "platform/scores/sqlite_statement.h"
#include "platform/scores/store_failure.h"

namespace {

using board_sql::Query;
using sqlite::Connection;
using sqlite::Run;
using sqlite::Use;
using Pool = ConnectionPool<Connection>;

// Connections that read beside the one that writes. SQLite lets one writer
// at a time into a file, so this store's writes take turns on one
// connection, which queues them without SQLite's busy polling; WAL lets the
// readers read the last commit meanwhile.
constexpr std::size_t kMostReaders = 4;
// How long a call waits for a connection of the store's own before it gives
// up: longer than a write that waits out sqlite::kBusyTimeoutMs.
constexpr auto kConnectionWait = std::chrono::seconds(10);

class SqliteStore final : public ScoreStore {
  public:
    SqliteStore(std::string path, std::unique_ptr<Connection> writer)
        : file_(std::move(path)), writer_(1), readers_(kMostReaders) {
        // The writer alone comes ready-made. Readers are opened by `onConnection` when a lease
        // finds no connection in its slot.
        writer_.add(std::move(writer));
    }

    StoreStatus handOut(const HandedOutGame& game) override {
        return write("hand out a seed", [&](Connection& connection, std::string& error) {
            Run run(connection, Query::HandOut);
            const StoreStatus status =
                run.bind(game.id).bind(std::int64_t{game.seed}).bind(game.handedOutMs).done(error);
            // Extended result codes, turned on in `Connection::open`, tell a repeated id from
            // other broken constraints. The status stays Unavailable; just its text becomes
            // clearer.
            if (run.code() == SQLITE_CONSTRAINT_PRIMARYKEY) {
                error = "a game of that id was handed out already";
            }
            return status;
        });
    }

    StoreStatus findHandedOut(const std::string& id, HandedOutGame& game, bool& ranked) override {
        return findGame("find a game", Query::FindHandedOut, id, [&](const Run& row) {
            game.id = id;
            game.seed = static_cast<std::uint32_t>(row.integer(0));
            game.handedOutMs = row.integer(1);
            ranked = row.integer(2) != 0;
            game.refused = row.integer(3) != 0;
        });
    }

    StoreStatus refuse(const std::string& id, std::int64_t refusedMs) override {
        return write("spend a refused game", [&](Connection& connection, std::string& error) {
            Run run(connection, Query::Refuse);
            const StoreStatus status = run.bind(id).bind(refusedMs).done(error);
            // Its seed forgotten, or never handed out.
            if (run.code() == SQLITE_CONSTRAINT_FOREIGNKEY) {
                // Not a failure of the store: this status leaves the connection open and the last
                // failure as it was.
                return StoreStatus::NotFound;
            }
            return status;
        });
    }

    StoreStatus rank(const RankedGame& game, std::uint32_t& rank) override {
        return write("rank a game", [&](Connection& connection, std::string& error) {
            // A return before the commit rolls back in this object's destructor, so a game whose
            // place could not be counted does not stay inserted.
            sqlite::Transaction transaction(connection);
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
            // Set once the commit has held. With 7 games before this one it is 8; with none, 1.
            rank = static_cast<std::uint32_t>(before + 1);
            return StoreStatus::Ok;
        });
    }

    StoreStatus board(std::uint32_t limit, std::vector<BoardLine>& lines) override {
        return read("read the board", [&](Connection& connection, std::string& error) {
            Run run(connection, Query::Board);
            run.bind(std::int64_t{limit});
            std::vector<BoardLine> found;
            StoreStatus status = StoreStatus::Ok;
            // NotFound is the normal end of the rows, and an empty board reaches it at once.
            // Another status here is a failure, and then `lines` is left untouched, since the rows
            // gather in `found` first.
            while ((status = run.row(error)) == StoreStatus::Ok) {
                BoardLine line;
                // The rank is the row's place in the query's order: the third row finds two lines
                // gathered and gets 3.
                line.rank = static_cast<std::uint32_t>(found.size() + 1);
                line.name = run.text(0);
                line.score = static_cast<std::uint32_t>(run.integer(1));
                line.level = static_cast<std::uint32_t>(run.integer(2));
                line.rankedMs = run.integer(3);
                line.id = run.text(4);
                found.push_back(std::move(line));
            }
            if (status != StoreStatus::NotFound) {
                return status;
            }
            lines = std::move(found);
            return StoreStatus::Ok;
        });
    }

    StoreStatus rankedGame(const std::string& id, RankedGame& game) override {
        return findGame("read a ranked game", Query::RankedGame, id, [&](const Run& row) {
            game.id = id;
            game.name = row.text(0);
            game.score = static_cast<std::uint32_t>(row.integer(1));
            game.level = static_cast<std::uint32_t>(row.integer(2));
            game.frames = static_cast<std::uint64_t>(row.integer(3));
            game.rankedMs = row.integer(4);
            game.replay = row.blob(5);
        });
    }

    StoreStatus forgetUnrankedBefore(std::int64_t handedOutBeforeMs) override {
        return write("forget old seeds", [&](Connection& connection, std::string& error) {
            return Run(connection, Query::ForgetUnranked).bind(handedOutBeforeMs).done(error);
        });
    }

    [[nodiscard]] std::string lastError() const override { return failure_.text(); }

  private:
    // Hands `copy` the row `query` finds by a game's id.
    template <typename Copy>
    StoreStatus findGame(const char* action, Query query, const std::string& id, Copy copy) {
        return read(action, [&](Connection& connection, std::string& error) {
            Run run(connection, query);
            const StoreStatus status = run.bind(id).row(error);
            if (status == StoreStatus::Ok) {
                // Columns belong to the row the statement stands on, so they are copied before
                // `run` goes out of scope and resets it.
                copy(run);
            }
            return status;
        });
    }

    // Inside the transaction: NotFound, AlreadyRanked, or Ok with the number
    // of ranked games before this one, counted after its own insert.
    static StoreStatus insertRanked(Connection& connection, const RankedGame& game,
                                    std::int64_t& before, std::string& error) {
        // The id is looked up under the write lock that `begin` took, so no other process can
        // forget the game between this check and the insert.
        const StoreStatus found = Run(connection, Query::GameExists).bind(game.id).row(error);
        if (found != StoreStatus::Ok) {
            return found;
        }
        const std::int64_t score = game.score;
        const std::int64_t level = game.level;
        const auto frames = static_cast<std::int64_t>(game.frames);
        {
            Run run(connection, Query::InsertRanked);
            run.bind(game.id).bind(game.name).bind(score).bind(level).bind(frames).bind(
                game.rankedMs);
            if (run.bind(game.replay).done(error) != StoreStatus::Ok) {
                return StoreStatus::Unavailable;
            }
            // The insert succeeded yet wrote no row, which is how a game already on the board
            // shows. The count has to be read before another write on this connection replaces it.
            if (run.changes() == 0) {
                return StoreStatus::AlreadyRanked;
            }
        }
        Run run(connection, Query::CountBefore);
        if (run.bind(score).bind(game.rankedMs).bind(game.id).row(error) != StoreStatus::Ok) {
            return StoreStatus::Unavailable;
        }
        before = run.integer(0);
        return StoreStatus::Ok;
    }

    template <typename Work>
    StoreStatus write(const char* action, Work work) {
        return onConnection(writer_, Use::Writing, "the writes before it take too long", action,
                            work);
    }

    template <typename Work>
    StoreStatus read(const char* action, Work work) {
        return onConnection(readers_, Use::Reading, "every connection is busy", action, work);
    }

    // Runs `work` on a connection of `pool`, opened anew where the last call
    // left it failed or the file was replaced.
    template <typename Work>
    StoreStatus onConnection(Pool& pool, Use use, const char* busy, const char* action,
                             Work& work) {
        Pool::Lease lease(pool, Pool::Clock::now() + kConnectionWait);
        if (!lease) {
            return failure_.note(action, busy);
        }
        std::string why;
        sqlite::FileIdentity identity;
        // Comes before the open below because `Connection::open` creates a missing file, and a
        // deleted board would come back empty. A refusal here leaves the connection in its slot,
        // for when the file may be used again.
        if (!file_.mayUse(use, identity, why)) {
            return failure_.note(action, why);
        }
        std::unique_ptr<Connection>& connection = lease.connection;
        // An open connection keeps reaching the file it was opened on, even after another takes
        // its path. If the path now gives inode 40 and the connection recorded 12, it is closed
        // here.
        if (connection && !(connection->identity == identity)) {
            connection.reset();
        }
        // WAL mode and the schema are kept in the file, so a connection opened here sets up
        // neither.
        if (!connection && !(connection = Connection::open(file_.path(), use, why))) {
            return failure_.note(action, why);
        }
        const StoreStatus status = work(*connection, why);
        // The work's transaction has ended by now, so `broken` already tells of a failed rollback.
        // Emptying the slot makes the next borrower open afresh; NotFound and AlreadyRanked alone
        // do not cost the connection.
        if (status == StoreStatus::Unavailable || connection->broken) {
            connection.reset();
        }
        return status == StoreStatus::Unavailable ? failure_.note(action, why) : status;
    }

    sqlite::BoardFile file_;
    // The one writing connection: a pool of one, so that writes take turns
    // with the same limit on the wait as the readers.
    Pool writer_;
    Pool readers_;
    LastFailure failure_;
};

}  // namespace

std::unique_ptr<ScoreStore> openSqliteStore(const std::string& path, std::string& error) {
    std::unique_ptr<Connection> writer = Connection::open(path, Use::Writing, error);
    // WAL comes before the schema because SQLite cannot switch the journal mode to WAL inside a
    // transaction.
    if (!writer || !sqlite::switchToWal(*writer, error)) {
        return nullptr;
    }
    // Several servers may start at once on one file: the immediate
    // transaction lets one make the schema while the others wait.
    const std::string schema =
        std::string("BEGIN IMMEDIATE;") + board_sql::kSqliteSchema + "COMMIT;";
    // If one statement fails, the rest of the text is not run; returning then destroys the writer,
    // and closing it drops the unfinished transaction.
    if (!writer->exec(schema.c_str(), error)) {
        return nullptr;
    }
    return std::make_unique<SqliteStore>(path, std::move(writer));
}
