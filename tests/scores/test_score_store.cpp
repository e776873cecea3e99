// The board's storage, the same cases on an SQLite file and on PostgreSQL
// (the database that tests/scores/postgres_cluster.sh starts and names in
// ZELMUR_TEST_POSTGRES; without it the PostgreSQL cases are skipped).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <ostream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/replay_format.h"
#include "platform/scores/score_store.h"

// The statuses by name in a failure's message.
void PrintTo(StoreStatus status, std::ostream* out) {
    // The status's numeric value picks the name, so the names must stand in the order of the
    // enum's values; a new status needs its name here at the same place.
    const char* const kNames[] = {"Ok", "NotFound", "AlreadyRanked", "Unavailable"};
    *out << kNames[static_cast<int>(status)];
}

namespace {

enum class Backend { Sqlite, Postgres };

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the enum's own
// namespace; elsewhere a failure would show the parameter as raw bytes or a number.
void PrintTo(Backend backend, std::ostream* out) {
    *out << (backend == Backend::Sqlite ? "SQLite" : "PostgreSQL");
}

// Null when the variable is unset. SetUp tests for that before it makes a std::string of the
// result, which a null pointer must never reach.
const char* postgresDatabase() { return std::getenv("ZELMUR_TEST_POSTGRES"); }

// Pads the number to 32 lower-case hex digits, so that the ids sort as text in the order of their
// numbers: 0x40 comes before 0x50. The ranking case relies on this where score and time are equal.
// The buffer's 33rd byte holds the closing NUL.
std::string gameId(unsigned n) {
    char id[33];
    std::snprintf(id, sizeof id, "%032x", n);
    return id;
}

HandedOutGame handedOut(const std::string& id, std::uint32_t seed = 7, std::int64_t ms = 1000) {
    return HandedOutGame{id, seed, ms};
}

// Level, frames and replay are the same for each game made here. The case that kills a server
// compares the replays it finds with these very bytes 1, 2, 3, so a change here must be made there
// too.
RankedGame rankedGame(const std::string& id, std::uint32_t score, std::int64_t ms,
                      const std::string& name = "ann") {
    return RankedGame{id, name, score, 3, 1200, ms, {1, 2, 3}};
}

void expectOneLine(const std::string& message) {
    // An empty message fails as well as one with a newline anywhere, at its end included. libpq
    // ends its own error texts with a newline, so a message passed on unchanged would not do.
    EXPECT_FALSE(message.empty());
    EXPECT_EQ(message.find('\n'), std::string::npos) << message;
}

// Empties the test's PostgreSQL database, so that each case starts with no
// board at all and the store makes its tables.
void dropPostgresTables(const std::string& database) {
    PGconn* conn = PQconnectdb(database.c_str());
    ASSERT_EQ(PQstatus(conn), CONNECTION_OK) << PQerrorMessage(conn);
    PQsetNoticeProcessor(
        conn, [](void*, const char*) {}, nullptr);
    PGresult* result = PQexec(conn, "DROP TABLE IF EXISTS refused, ranked, games");
    EXPECT_EQ(PQresultStatus(result), PGRES_COMMAND_OK) << PQerrorMessage(conn);
    PQclear(result);
    PQfinish(conn);
}

// Runs `work(i)` on `count` threads that start together.
template <typename Work>
void together(int count, Work work) {
    // Threads block on the shared future until the promise is set, after the last of them was
    // created. Without this gate the first could be done before the last exists, and the races the
    // callers want would seldom happen.
    std::promise<void> go;
    std::shared_future<void> started = go.get_future().share();
    std::vector<std::thread> threads;
    for (int i = 0; i < count; ++i) {
        // The index is captured by value because the loop goes on changing it. The work and the
        // future are taken by reference, which holds because the threads are joined before this
        // function returns.
        threads.emplace_back([&, i] {
            started.wait();
            work(i);
        });
    }
    go.set_value();
    // After the joins the caller may read without a lock whatever its threads wrote.
    for (std::thread& thread : threads) {
        thread.join();
    }
}

// A fresh board on one database, with the store open on it.
class StoreFixture : public testing::Test {
  protected:
    explicit StoreFixture(Backend backend) : backend_(backend) {}

    // When this skips or fails fatally, GoogleTest leaves out the test's body but still runs
    // TearDown, which therefore has to cope with a null store and an empty folder name.
    void SetUp() override {
        if (backend_ == Backend::Postgres) {
            if (!postgresDatabase()) {
                GTEST_SKIP()
                    << "ZELMUR_TEST_POSTGRES is unset (tests/scores/postgres_cluster.sh sets it)";
            }
            database_ = postgresDatabase();
            ASSERT_NO_FATAL_FAILURE(dropPostgresTables(database_));
        } else {
            // mkdtemp writes the chosen name over the X's, so the template must be a writable
            // array and not a string literal.
            char folder[] = "/tmp/zelmur-store.XXXXXX";
            ASSERT_NE(mkdtemp(folder), nullptr);
            folder_ = folder;
            // Only the folder exists at this point; opening the store has to create the file.
            database_ = folder_ + "/board.sqlite";
        }
        store_ = open();
        ASSERT_NE(store_, nullptr);
    }

    void TearDown() override {
        // The store goes first, so that its file is closed before the folder is deleted. For
        // PostgreSQL the folder name is empty and the tables stay until the next case drops them.
        store_.reset();
        if (!folder_.empty()) {
            // A test that stopped halfway may have left the folder read-only, and then its entries
            // could not be deleted.
            chmod(folder_.c_str(), 0700);
            std::filesystem::remove_all(folder_);
        }
    }

    // Gives a separate store on the same database each time. A failure is recorded but the null
    // pointer is still returned, so callers assert on it before use.
    [[nodiscard]] std::unique_ptr<ScoreStore> open() const {
        std::string error;
        std::unique_ptr<ScoreStore> store = openScoreStore(database_, error);
        EXPECT_NE(store, nullptr) << error;
        return store;
    }

    // Hands a game out and ranks it; its rank.
    std::uint32_t put(const RankedGame& game) {
        // The hand-out has to come first, since ranking an id that was never handed out answers
        // NotFound. The checks are EXPECTs because an ASSERT cannot be used in a function that
        // returns a value. If ranking fails the result stays 0, which is no valid rank as ranks
        // count from 1.
        EXPECT_EQ(store_->handOut(handedOut(game.id)), StoreStatus::Ok) << store_->lastError();
        std::uint32_t rank = 0;
        EXPECT_EQ(store_->rank(game, rank), StoreStatus::Ok) << store_->lastError();
        return rank;
    }

    [[nodiscard]] std::vector<BoardLine> wholeBoard() const {
        std::vector<BoardLine> lines;
        // The limit equals the most games a case here can rank, the 100000 of the child process
        // that gets killed, so the board is not cut short.
        EXPECT_EQ(store_->board(100000, lines), StoreStatus::Ok) << store_->lastError();
        return lines;
    }

    // Answers false for an unknown id and for a failed lookup as well as for a game not yet
    // ranked. A test that must tell these apart calls findHandedOut itself.
    [[nodiscard]] bool isRanked(const std::string& id) const {
        HandedOutGame game;
        bool ranked = false;
        return store_->findHandedOut(id, game, ranked) == StoreStatus::Ok && ranked;
    }

    const Backend backend_;
    // What openScoreStore is given: a file's path for SQLite, a connection string for PostgreSQL.
    // Some cases change it before they open the store again.
    std::string database_;
    // Set for SQLite alone; TearDown takes an empty name to mean that there is nothing to delete.
    std::string folder_;
    std::unique_ptr<ScoreStore> store_;
};

// The cases both databases must pass alike.
class ScoreStoreTest : public StoreFixture, public testing::WithParamInterface<Backend> {
  protected:
    // GoogleTest sets the parameter before it constructs the fixture, so it can already be read
    // here and passed to the base.
    ScoreStoreTest() : StoreFixture(GetParam()) {}
};

// For cases that work through file permissions, which have no counterpart on a database server.
class SqliteStoreTest : public StoreFixture {
  protected:
    SqliteStoreTest() : StoreFixture(Backend::Sqlite) {}
};

// For cases that stop and start the server; SetUp skips them too when no database is named.
class PostgresStoreTest : public StoreFixture {
  protected:
    PostgresStoreTest() : StoreFixture(Backend::Postgres) {}
};

TEST_P(ScoreStoreTest, FindsTheSeedsHandedOut) {
    // The widest seeds and times, which a narrower column would cut.
    const std::vector<HandedOutGame> games = {
        {gameId(1), 0, 0},
        {gameId(2), 0xffffffffU, 1797000000000},
        {gameId(3), 0x80000000U, -1},
    };
    // All the games are stored before the first is looked up, so a lookup that ignored its id
    // would return the wrong seed.
    for (const HandedOutGame& game : games) {
        ASSERT_EQ(store_->handOut(game), StoreStatus::Ok) << store_->lastError();
    }
    for (const HandedOutGame& game : games) {
        HandedOutGame found;
        // Starts as true, so the false expected below must have been written by the store.
        bool ranked = true;
        ASSERT_EQ(store_->findHandedOut(game.id, found, ranked), StoreStatus::Ok) << game.id;
        EXPECT_EQ(found.id, game.id);
        EXPECT_EQ(found.seed, game.seed);
        EXPECT_EQ(found.handedOutMs, game.handedOutMs);
        EXPECT_FALSE(ranked);
    }
    HandedOutGame found;
    bool ranked = false;
    EXPECT_EQ(store_->findHandedOut(gameId(4), found, ranked), StoreStatus::NotFound);

    std::uint32_t rank = 0;
    // Only the middle game is ranked; the checks after it show that the mark belongs to one id and
    // not to the whole table.
    ASSERT_EQ(store_->rank(rankedGame(gameId(2), 10, 5000), rank), StoreStatus::Ok);
    EXPECT_TRUE(isRanked(gameId(2)));
    EXPECT_FALSE(isRanked(gameId(1)));
}

TEST_P(ScoreStoreTest, HandsOutAnIdOnce) {
    ASSERT_EQ(store_->handOut(handedOut(gameId(1), 5)), StoreStatus::Ok);
    // The second try carries seed 6 in place of 5. Finding 5 afterwards proves that the refused
    // call did not overwrite the first.
    EXPECT_NE(store_->handOut(handedOut(gameId(1), 6)), StoreStatus::Ok);
    expectOneLine(store_->lastError());
    HandedOutGame found;
    bool ranked = false;
    ASSERT_EQ(store_->findHandedOut(gameId(1), found, ranked), StoreStatus::Ok);
    EXPECT_EQ(found.seed, 5U);
}

TEST_P(ScoreStoreTest, RanksByScoreThenTimeThenId) {
    struct Case {
        unsigned id;
        std::uint32_t score;
        std::int64_t rankedMs;
        // The rank at the moment of ranking, which later games can push down: 0x50 is first when
        // it arrives and fifth in the final order.
        std::uint32_t rankWhenRanked;
    };
    const std::vector<Case> cases = {
        {0x50, 100, 1000, 1},         {0x70, 200, 2000, 1},  // a better score comes first
        {0x30, 100, 500, 2},                                 // of equal scores, the earlier
        {0x60, 100, 1000, 4},  // of equal scores and times, the smaller id
        {0x40, 100, 1000, 3},         {0x80, 0, 0, 6},
        {0x90, 0xffffffffU, 9000, 1},  // the widest score
    };
    // The games come in neither board order nor id order, so each must be placed among those
    // already there. When 0x60 arrives, 0x70, 0x30 and 0x50 stand before it and it is fourth. Then
    // 0x40 takes third place and moves 0x50 and 0x60 down by one, which makes 0x80 sixth.
    for (const Case& game : cases) {
        EXPECT_EQ(put(rankedGame(gameId(game.id), game.score, game.rankedMs)), game.rankWhenRanked)
            << "game " << std::hex << game.id;
    }
    const std::vector<unsigned> order = {0x90, 0x70, 0x30, 0x40, 0x50, 0x60, 0x80};
    const std::vector<BoardLine> lines = wholeBoard();
    ASSERT_EQ(lines.size(), order.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        EXPECT_EQ(lines[i].id, gameId(order[i])) << "line " << i;
        EXPECT_EQ(lines[i].rank, i + 1);
    }
    // Read as a signed 32-bit number this score would be -1 and sort last, below the game with 0
    // points.
    EXPECT_EQ(lines[0].score, 0xffffffffU);
    EXPECT_EQ(lines[0].rankedMs, 9000);
}

TEST_P(ScoreStoreTest, RanksAnIdOnceAndOnlyAfterItsSeed) {
    put(rankedGame(gameId(1), 50, 1000, "ann"));
    std::uint32_t rank = 0;
    // The second try has another name and a better score, so the checks below would show it if it
    // replaced the first.
    EXPECT_EQ(store_->rank(rankedGame(gameId(1), 90, 2000, "bob"), rank),
              StoreStatus::AlreadyRanked);
    EXPECT_EQ(store_->rank(rankedGame(gameId(2), 90, 2000, "bob"), rank), StoreStatus::NotFound);

    const std::vector<BoardLine> lines = wholeBoard();
    ASSERT_EQ(lines.size(), 1U);
    EXPECT_EQ(lines[0].name, "ann");
    EXPECT_EQ(lines[0].score, 50U);
    // Nothing of a refused game is kept, not even half of it.
    HandedOutGame found;
    bool ranked = false;
    EXPECT_EQ(store_->findHandedOut(gameId(2), found, ranked), StoreStatus::NotFound);
}

// Two stores on one database stand for two servers; each ranks from two
// threads, all four the same game at once.
TEST_P(ScoreStoreTest, OneOfRacingRanksOfAGameWins) {
    std::unique_ptr<ScoreStore> other = open();
    ASSERT_NE(other, nullptr);
    for (unsigned round = 0; round < 12; ++round) {
        const std::string id = gameId(round);
        ASSERT_EQ(store_->handOut(handedOut(id)), StoreStatus::Ok);
        std::vector<StoreStatus> statuses(4);
        // Odd threads use the second store and even ones the first, so the calls race inside one
        // store as well as between the two.
        together(4, [&](int i) {
            ScoreStore& store = i % 2 ? *other : *store_;
            std::uint32_t rank = 0;
            // Each thread writes only its own element, so the vector needs no lock; it is read
            // after together has joined them.
            statuses[i] =
                store.rank(rankedGame(id, 10 * round, 1000 + i, "p" + std::to_string(i)), rank);
        });
        // The two counts add up to all four calls. A loser that met a locked database and answered
        // Unavailable would therefore fail the case too.
        EXPECT_EQ(std::count(statuses.begin(), statuses.end(), StoreStatus::Ok), 1)
            << "round " << round;
        EXPECT_EQ(std::count(statuses.begin(), statuses.end(), StoreStatus::AlreadyRanked), 3)
            << "round " << round;
    }
    // One line for each round: no loser left a second one.
    EXPECT_EQ(wholeBoard().size(), 12U);
}

TEST_P(ScoreStoreTest, BoardHoldsAtMostItsLimit) {
    for (unsigned i = 0; i < 3; ++i) {
        // Scores fall as ids rise (100, 99, 98), so the line at index i must be game i with rank i
        // + 1.
        put(rankedGame(gameId(i), 100 - i, 1000));
    }
    for (const std::uint32_t limit : {0U, 1U, 2U, 3U, 100U}) {
        // The vector starts with a stale line, which board must replace and not add to. With a
        // limit of 0 it has to come back empty.
        std::vector<BoardLine> lines = {BoardLine{}};
        ASSERT_EQ(store_->board(limit, lines), StoreStatus::Ok);
        ASSERT_EQ(lines.size(), std::min(limit, 3U)) << "limit " << limit;
        for (std::uint32_t i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(lines[i].rank, i + 1);
            EXPECT_EQ(lines[i].id, gameId(i));
        }
    }
}

TEST_P(ScoreStoreTest, KeepsARankedGameWithItsReplay) {
    std::vector<std::uint8_t> everyByte(256);
    for (int i = 0; i < 256; ++i) {
        everyByte[i] = static_cast<std::uint8_t>(i);
    }
    std::vector<std::uint8_t> largest(kLargestReplayBytes);
    for (std::size_t i = 0; i < largest.size(); ++i) {
        // The product alone would repeat every 256 bytes. The quotient shifts the pattern as it
        // goes on, so that byte 0 is 0 but byte 256 is 1, and a block lost, doubled or swapped on
        // the way does not go unnoticed.
        largest[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
    }
    const std::vector<std::vector<std::uint8_t>> replays = {
        {0x00}, {0xff}, {0x00, 0x00, 0xff, 0x00}, everyByte, largest};
    for (std::size_t i = 0; i < replays.size(); ++i) {
        // The values sit at the edges: scores beyond a signed 32-bit number, and frame counts from
        // the greatest allowed downwards. Each differs with i, so fields taken from another game's
        // row would show.
        RankedGame game{
            gameId(i),        "zed " + std::to_string(i), 4000000000U + unsigned(i),
            41 + unsigned(i), kMostReplayFrames - i,      1797000000000 + std::int64_t(i),
            replays[i]};
        put(game);
        RankedGame kept;
        ASSERT_EQ(store_->rankedGame(game.id, kept), StoreStatus::Ok) << store_->lastError();
        EXPECT_EQ(kept.id, game.id);
        EXPECT_EQ(kept.name, game.name);
        EXPECT_EQ(kept.score, game.score);
        EXPECT_EQ(kept.level, game.level);
        EXPECT_EQ(kept.frames, game.frames);
        EXPECT_EQ(kept.rankedMs, game.rankedMs);
        // Compared inside EXPECT_TRUE so that a failure prints the two sizes and not a dump of
        // both replays.
        EXPECT_TRUE(kept.replay == game.replay)
            << "replay " << i << ": " << kept.replay.size() << " bytes of " << game.replay.size();
    }
    ASSERT_EQ(store_->handOut(handedOut(gameId(100))), StoreStatus::Ok);
    RankedGame kept;
    EXPECT_EQ(store_->rankedGame(gameId(100), kept),
              StoreStatus::NotFound);  // handed out, not ranked
    EXPECT_EQ(store_->rankedGame(gameId(101), kept), StoreStatus::NotFound);
}

TEST_P(ScoreStoreTest, ForgetsOnlyOldSeedsNeverRanked) {
    struct Case {
        unsigned id;
        std::int64_t handedOutMs;
        bool ranked;
        bool kept;
    };
    const std::vector<Case> cases = {
        {1, 100, false, false}, {2, 499, false, false}, {3, 100, true, true},
        {4, 500, false, true},  // handed out at the moment given: not before it
        {5, 900, false, true},
    };
    for (const Case& game : cases) {
        // Game 3 is as old as game 1 but gets ranked below, which alone must save it.
        ASSERT_EQ(store_->handOut(handedOut(gameId(game.id), 7, game.handedOutMs)),
                  StoreStatus::Ok);
        std::uint32_t rank = 0;
        if (game.ranked) {
            ASSERT_EQ(store_->rank(rankedGame(gameId(game.id), 10, 1000), rank), StoreStatus::Ok);
        }
    }
    // With the limit at 500, games 1 (100) and 2 (499) go, while 4 (exactly 500) and 5 (900) stay.
    ASSERT_EQ(store_->forgetUnrankedBefore(500), StoreStatus::Ok) << store_->lastError();
    for (const Case& game : cases) {
        HandedOutGame found;
        bool ranked = false;
        EXPECT_EQ(store_->findHandedOut(gameId(game.id), found, ranked),
                  game.kept ? StoreStatus::Ok : StoreStatus::NotFound)
            << "game " << game.id;
    }
    std::uint32_t rank = 0;
    // A forgotten seed counts as never handed out, so a game that arrives too late for it is
    // refused.
    EXPECT_EQ(store_->rank(rankedGame(gameId(1), 10, 1000), rank), StoreStatus::NotFound);
    RankedGame kept;
    EXPECT_EQ(store_->rankedGame(gameId(3), kept), StoreStatus::Ok);
}

// A game whose replay was played and refused is found as refused, by this
// store and by the next on the same board, until its seed is forgotten
// with the rest of the old ones.
TEST_P(ScoreStoreTest, KeepsTheGamesRefusedAfterTheirPlay) {
    ASSERT_EQ(store_->handOut(handedOut(gameId(1), 7, 100)), StoreStatus::Ok);
    ASSERT_EQ(store_->handOut(handedOut(gameId(2), 7, 100)), StoreStatus::Ok);
    ASSERT_EQ(store_->handOut(handedOut(gameId(3), 7, 900)), StoreStatus::Ok);
    EXPECT_EQ(store_->refuse(gameId(1), 2000), StoreStatus::Ok) << store_->lastError();
    EXPECT_EQ(store_->refuse(gameId(1), 3000), StoreStatus::Ok) << "refused twice";
    EXPECT_EQ(store_->refuse(gameId(3), 2000), StoreStatus::Ok);
    EXPECT_EQ(store_->refuse(gameId(9), 2000), StoreStatus::NotFound) << "never handed out";
    EXPECT_EQ(store_->refuse(std::string("\0", 1) + gameId(1), 2000), StoreStatus::NotFound);

    store_ = open();
    ASSERT_NE(store_, nullptr);
    const struct {
        unsigned id;
        bool refused;
    } before[] = {{1, true}, {2, false}, {3, true}};
    for (const auto& c : before) {
        HandedOutGame found;
        bool ranked = true;
        ASSERT_EQ(store_->findHandedOut(gameId(c.id), found, ranked), StoreStatus::Ok) << c.id;
        EXPECT_EQ(found.refused, c.refused) << c.id;
        EXPECT_FALSE(ranked) << c.id;
    }
    // Forgetting the old seeds takes the refused one of them along.
    ASSERT_EQ(store_->forgetUnrankedBefore(500), StoreStatus::Ok) << store_->lastError();
    HandedOutGame found;
    bool ranked = false;
    EXPECT_EQ(store_->findHandedOut(gameId(1), found, ranked), StoreStatus::NotFound);
    EXPECT_EQ(store_->refuse(gameId(1), 4000), StoreStatus::NotFound);
    ASSERT_EQ(store_->findHandedOut(gameId(3), found, ranked), StoreStatus::Ok);
    EXPECT_TRUE(found.refused);
}

TEST_P(ScoreStoreTest, ServesManyThreadsAtOnce) {
    constexpr int kThreads = 8;
    constexpr int kGamesEach = 25;
    std::atomic<int> failures{0};
    together(kThreads, [&](int thread) {
        for (int i = 0; i < kGamesEach; ++i) {
            // Gives each thread a range of its own: thread 2 has the games 50 to 74. No id is used
            // twice, so any refusal is a real failure.
            const unsigned n = unsigned(thread * kGamesEach + i);
            HandedOutGame found;
            bool ranked = false;
            std::uint32_t rank = 0;
            std::vector<BoardLine> lines;
            // The chain stops at the first step that fails. The rank's bound follows from the
            // scores, 1000 + n: only games with a greater number can stand ahead of game n, so
            // with 200 games in all, number 190 is at worst tenth, however the threads interleave.
            const bool ok =
                store_->handOut(handedOut(gameId(n), n)) == StoreStatus::Ok &&
                store_->findHandedOut(gameId(n), found, ranked) == StoreStatus::Ok &&
                found.seed == n && !ranked &&
                store_->rank(rankedGame(gameId(n), 1000 + n, 5000), rank) == StoreStatus::Ok &&
                rank >= 1 && rank <= kThreads * kGamesEach - n &&
                store_->board(10, lines) == StoreStatus::Ok;
            if (!ok) {
                ++failures;
            }
        }
    });
    EXPECT_EQ(failures, 0) << store_->lastError();
    const std::vector<BoardLine> lines = wholeBoard();
    ASSERT_EQ(lines.size(), std::size_t{kThreads * kGamesEach});
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // The greatest number has the best score, so the first line is game 199 and the last is
        // game 0.
        EXPECT_EQ(lines[i].id, gameId(unsigned(lines.size() - 1 - i)));
    }
}

TEST_P(ScoreStoreTest, KeepsTheBoardWhenOpenedAgain) {
    const RankedGame game{gameId(1), "ann", 77, 4, 900, 3000, {0, 255, 0}};
    put(game);
    put(rankedGame(gameId(2), 10, 4000, "bob"));
    ASSERT_EQ(store_->handOut(handedOut(gameId(3), 99, 5000)), StoreStatus::Ok);

    // The new store is opened before the assignment destroys the old one, so for a moment both are
    // open on the database.
    store_ = open();
    ASSERT_NE(store_, nullptr);
    const std::vector<BoardLine> lines = wholeBoard();
    ASSERT_EQ(lines.size(), 2U);
    EXPECT_EQ(lines[0].name, "ann");
    EXPECT_EQ(lines[1].name, "bob");
    RankedGame kept;
    ASSERT_EQ(store_->rankedGame(gameId(1), kept), StoreStatus::Ok);
    EXPECT_EQ(kept.replay, game.replay);
    HandedOutGame found;
    bool ranked = true;
    ASSERT_EQ(store_->findHandedOut(gameId(3), found, ranked), StoreStatus::Ok);
    EXPECT_EQ(found.seed, 99U);
    EXPECT_FALSE(ranked);
}

// A server killed at any moment keeps every game it answered as ranked: a
// child process ranks games and reports each rank() that returned Ok until
// it is killed.
TEST_P(ScoreStoreTest, KeepsWhatItAnsweredRankedWhenKilled) {
    // An open SQLite or libpq connection must not be carried over a fork, so the parent closes its
    // store first and the child opens one of its own.
    store_.reset();
    int reports[2];
    ASSERT_EQ(pipe(reports), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(reports[0]);
        std::string error;
        std::unique_ptr<ScoreStore> store = openScoreStore(database_, error);
        // A number is written to the pipe only after rank has returned Ok, so whatever the parent
        // reads was answered before the kill.
        for (unsigned n = 0; store && n < 100000; ++n) {
            std::uint32_t rank = 0;
            if (store->handOut(handedOut(gameId(n))) != StoreStatus::Ok ||
                store->rank(rankedGame(gameId(n), n, 1000), rank) != StoreStatus::Ok ||
                write(reports[1], &n, sizeof n) != sizeof n) {
                // _exit ends the child without running destructors, exit handlers or the rest of
                // the test program, which belong to the parent.
                _exit(1);
            }
        }
        _exit(0);
    }
    // While the parent held this end open, its read would never see the end of the pipe, and it
    // would hang if the child stopped early.
    close(reports[1]);
    std::vector<unsigned> answered;
    unsigned n = 0;
    while (answered.size() < 40 && read(reports[0], &n, sizeof n) == sizeof n) {
        answered.push_back(n);
    }
    // SIGKILL cannot be caught, so the child gets no chance to finish a write or close its store.
    kill(child, SIGKILL);
    int status = 0;
    // Waits until the process is really gone before the database is opened again, and collects the
    // status checked below.
    waitpid(child, &status, 0);
    close(reports[0]);
    ASSERT_EQ(answered.size(), 40U) << "the child stopped ranking";
    // Holds only if the signal ended the child; had it left by itself, nothing would have been
    // interrupted.
    ASSERT_TRUE(WIFSIGNALED(status));

    store_ = open();
    ASSERT_NE(store_, nullptr);
    for (const unsigned id : answered) {
        EXPECT_TRUE(isRanked(gameId(id))) << "game " << id;
    }
    // What the child did after its last report is all there or not at all.
    for (const BoardLine& line : wholeBoard()) {
        RankedGame kept;
        ASSERT_EQ(store_->rankedGame(line.id, kept), StoreStatus::Ok);
        EXPECT_EQ(kept.replay, (std::vector<std::uint8_t>{1, 2, 3}));
    }
}

// Servers that start together on one database all find (or make) its tables.
TEST_P(ScoreStoreTest, ServersStartingTogetherShareOneSchema) {
    store_.reset();
    if (backend_ == Backend::Postgres) {
        ASSERT_NO_FATAL_FAILURE(dropPostgresTables(database_));
    } else {
        // A name not used before stands for a database with no tables, and it lies in the same
        // folder, so TearDown removes it too.
        database_ = folder_ + "/fresh.sqlite";
    }
    std::vector<std::unique_ptr<ScoreStore>> stores(6);
    std::vector<std::string> errors(stores.size());
    // Each thread fills its own slot of both vectors, so they need no lock.
    together(int(stores.size()), [&](int i) { stores[i] = openScoreStore(database_, errors[i]); });
    for (std::size_t i = 0; i < stores.size(); ++i) {
        ASSERT_NE(stores[i], nullptr) << errors[i];
    }
    // The game goes in through the first store and is read through the last, which works only if
    // both use the same tables.
    store_ = std::move(stores[0]);
    put(rankedGame(gameId(1), 10, 1000));
    std::vector<BoardLine> lines;
    ASSERT_EQ(stores[5]->board(10, lines), StoreStatus::Ok);
    EXPECT_EQ(lines.size(), 1U);
}

// Whatever a client sends is a value, never part of a query.
TEST_P(ScoreStoreTest, KeepsTextThatLooksLikeSqlAsText) {
    const std::vector<std::string> names = {"x'); drop table ranked;--", "' OR '1'='1", "a\"b\\c",
                                            "$1 %_ ?"};
    // Falling scores keep the board in the order of the list, so that line i must carry name i,
    // unchanged.
    for (unsigned i = 0; i < names.size(); ++i) {
        put(rankedGame(gameId(i), 100 - i, 1000, names[i]));
    }
    const std::vector<BoardLine> lines = wholeBoard();
    ASSERT_EQ(lines.size(), names.size());
    for (unsigned i = 0; i < names.size(); ++i) {
        EXPECT_EQ(lines[i].name, names[i]);
    }
    // Ids a client makes up: quotes, a NUL byte (which would cut a C string
    // to a real game's id), and bytes that are not UTF-8.
    const std::vector<std::string> ids = {"' OR '1'='1", "x' OR ''='",
                                          gameId(0) + std::string(1, '\0') + "x",
                                          std::string("\xff\xfe", 2)};
    // The answer must be NotFound and not Unavailable: an id that no game can have is an unknown
    // game, not trouble with the database. Game 0 exists, so the id with the NUL would find it if
    // it were cut there.
    for (const std::string& id : ids) {
        HandedOutGame found;
        bool ranked = false;
        EXPECT_EQ(store_->findHandedOut(id, found, ranked), StoreStatus::NotFound)
            << store_->lastError();
        RankedGame kept;
        EXPECT_EQ(store_->rankedGame(id, kept), StoreStatus::NotFound) << store_->lastError();
        std::uint32_t rank = 0;
        EXPECT_EQ(store_->rank(rankedGame(id, 1, 1), rank), StoreStatus::NotFound)
            << store_->lastError();
    }
}

// A board that cannot be written answers Unavailable, says why in a line,
// and works again once it can: nothing to restart.
TEST_F(SqliteStoreTest, UnavailableWhileTheFileCannotBeWrittenThenBack) {
    struct Case {
        const char* what;
        std::string path;
        mode_t mode;
        mode_t modeBack;
        // Whether the board can still be read while writing is refused.
        bool readable;
    };
    // SQLite keeps its journal beside the database, so a folder that takes no new files stops
    // writing even though the file itself is writable. Root is not bound by these modes, so the
    // case has to run as an ordinary user.
    const std::vector<Case> cases = {
        {"the file read-only", database_, 0444, 0644, true},
        {"the folder read-only", folder_, 0555, 0700, true},
        {"the file closed to all", database_, 0000, 0644, false},
    };
    put(rankedGame(gameId(0), 10, 1000));
    unsigned next = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Handed out while writing still works, so that ranking it fails below for no other reason
        // than the permissions.
        const std::string waiting = gameId(next++);
        ASSERT_EQ(store_->handOut(handedOut(waiting)), StoreStatus::Ok);
        ASSERT_EQ(chmod(c.path.c_str(), c.mode), 0);

        std::uint32_t rank = 0;
        // The system checks a file's mode when it is opened, not at each write. A store that just
        // went on using an open descriptor would not notice the change, yet Unavailable is
        // expected here.
        EXPECT_EQ(store_->handOut(handedOut(gameId(next++))), StoreStatus::Unavailable);
        expectOneLine(store_->lastError());
        // The folder's path is the beginning of the file's, so a message that names the file
        // satisfies all three cases.
        EXPECT_NE(store_->lastError().find(c.path), std::string::npos) << store_->lastError();
        EXPECT_EQ(store_->rank(rankedGame(waiting, 20, 2000), rank), StoreStatus::Unavailable);
        // No game here is older than 0, so nothing could be deleted; the call must still report
        // that it cannot write.
        EXPECT_EQ(store_->forgetUnrankedBefore(0), StoreStatus::Unavailable);
        std::vector<BoardLine> lines;
        EXPECT_EQ(store_->board(10, lines),
                  c.readable ? StoreStatus::Ok : StoreStatus::Unavailable);

        ASSERT_EQ(chmod(c.path.c_str(), c.modeBack), 0);
        // The same store is used without opening it again. Ok, and not AlreadyRanked, also shows
        // that the refused try left nothing behind.
        EXPECT_EQ(store_->rank(rankedGame(waiting, 20, 2000), rank), StoreStatus::Ok)
            << store_->lastError();
        EXPECT_EQ(store_->handOut(handedOut(gameId(next++))), StoreStatus::Ok)
            << store_->lastError();
        EXPECT_TRUE(isRanked(waiting));
    }
}

TEST_F(PostgresStoreTest, UnavailableWhileTheServerIsDownThenBack) {
    const char* control = std::getenv("ZELMUR_TEST_POSTGRES_CTL");
    if (!control) {
        GTEST_SKIP() << "needs a PostgreSQL server to stop (ZELMUR_TEST_POSTGRES_CTL)";
    }
    // The lambda returns nothing because ASSERT needs a void function. Its failure ends only the
    // lambda, so each call is wrapped to stop the test as well.
    const auto server = [&](const char* action) {
        ASSERT_EQ(std::system((std::string(control) + " " + action).c_str()), 0) << action;
    };
    // A password in the connection string never reaches a message (the
    // cluster trusts its socket, so any password does).
    const std::string secret = "hunter2-board-secret";
    // Joined with an ampersand, so the connection string must be a URI that already has a
    // parameter after its question mark.
    database_ += "&password=" + secret;
    store_ = open();
    ASSERT_NE(store_, nullptr);
    put(rankedGame(gameId(0), 10, 1000));
    ASSERT_EQ(store_->handOut(handedOut(gameId(1))), StoreStatus::Ok);

    // A restart between two calls costs no call: the idle connection left
    // from before is found closed and replaced.
    ASSERT_NO_FATAL_FAILURE(server("stop"));
    ASSERT_NO_FATAL_FAILURE(server("start"));
    EXPECT_EQ(wholeBoard().size(), 1U);

    ASSERT_NO_FATAL_FAILURE(server("stop"));
    std::uint32_t rank = 0;
    std::vector<BoardLine> lines;
    EXPECT_EQ(store_->handOut(handedOut(gameId(2))), StoreStatus::Unavailable);
    EXPECT_EQ(store_->rank(rankedGame(gameId(1), 20, 2000), rank), StoreStatus::Unavailable);
    EXPECT_EQ(store_->board(10, lines), StoreStatus::Unavailable);
    const std::string why = store_->lastError();
    expectOneLine(why);
    EXPECT_EQ(why.find(secret), std::string::npos) << why;
    std::string error;
    // Opening a new store reports through its own error argument and not through lastError, so the
    // password is looked for in both.
    EXPECT_EQ(openScoreStore(database_, error), nullptr);
    expectOneLine(error);
    EXPECT_EQ(error.find(secret), std::string::npos) << error;

    ASSERT_NO_FATAL_FAILURE(server("start"));
    // Its 20 points beat the 10 of game 0, hence rank 1.
    EXPECT_EQ(store_->rank(rankedGame(gameId(1), 20, 2000), rank), StoreStatus::Ok)
        << store_->lastError();
    EXPECT_EQ(rank, 1U);
    // This id was refused during the outage. As an id can be handed out only once, Ok shows that
    // the refused call stored nothing.
    EXPECT_EQ(store_->handOut(handedOut(gameId(2))), StoreStatus::Ok) << store_->lastError();
    EXPECT_EQ(wholeBoard().size(), 2U);
}

// Runs each shared case once for each database. GoogleTest allows only letters, digits and
// underscores in the names the lambda gives.
INSTANTIATE_TEST_SUITE_P(Databases, ScoreStoreTest,
                         testing::Values(Backend::Sqlite, Backend::Postgres),
                         [](const testing::TestParamInfo<Backend>& info) {
                             return info.param == Backend::Sqlite ? "sqlite" : "postgres";
                         });

// Where a board cannot be opened, the reason, in a line, without a password;
// either spelling of a PostgreSQL URI goes to PostgreSQL.
TEST(OpenScoreStore, SaysWhyItCannotOpen) {
    char folder[] = "/tmp/zelmur-store.XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string notADatabase = std::string(folder) + "/notes.txt";
    // The stream is a temporary, closed at the end of the statement, so the text is in the file
    // before a store tries to open it.
    std::ofstream(notADatabase)
        << "These are not the tables you are looking for, not at all, no.\n";
    struct Case {
        std::string database;
        std::string said;
    };
    // A host that begins with a slash is a socket's folder to libpq. This one does not exist, so
    // connecting fails without any network.
    const std::vector<Case> cases = {
        {std::string(folder) + "/no/such/folder/board.sqlite", "/no/such/folder/board.sqlite"},
        {notADatabase, notADatabase},
        {"postgresql://zelmur:hunter2-open-secret@/board?host=/nonexistent/socket/folder",
         "PostgreSQL"},
        {"postgres://zelmur:hunter2-open-secret@/board?host=/nonexistent/socket/folder",
         "PostgreSQL"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(openScoreStore(c.database, error), nullptr) << c.database;
        expectOneLine(error);
        EXPECT_NE(error.find(c.said), std::string::npos) << error;
        EXPECT_EQ(error.find("hunter2"), std::string::npos) << error;
    }
    std::filesystem::remove_all(folder);
}

// A connection string of any shape, where it cannot be opened: the message
// and the board's place as the log calls it hold neither its password nor
// its user, and show where it leads only where that is plain.
TEST(OpenScoreStore, NeverRepeatsAConnectionStringsSecrets) {
    const struct {
        std::string database;
        std::string place;  // as describeDatabase gives it
    } cases[] = {
        {"postgresql://zel:hunter2@127.0.0.1:1/board", "postgresql://127.0.0.1:1/board"},
        {"postgres://zel:hunter2@[::1]:1/board", "postgresql://[::1]:1/board"},
        {"postgresql://zel:hunter2@/board?host=/nonexistent/folder",
         "postgresql:///board?host=/nonexistent/folder"},
        {"postgresql://zel:hunter2@127.0.0.1:1,127.0.0.2:2/board",
         "postgresql://127.0.0.1:1,127.0.0.2:2/board"},
        {"host=/nonexistent/folder user=zel password=hunter2 dbname=board",
         "postgresql:///board?host=/nonexistent/folder"},
        {"host=/nonexistent/folder password='hunter2 and more' dbname=board",
         "postgresql:///board?host=/nonexistent/folder"},
        {"host=/nonexistent/folder user=hunter2 dbname=board port=1",
         "postgresql:///board?host=/nonexistent/folder&port=1"},
        // The password read as the port, and as the database's name.
        {"postgresql://zel:hunter2", "postgresql://…:…/"},
        {"postgresql://zel:pass/hunter2@127.0.0.1:1/board", "postgresql://…:…/…"},
        {"postgresql://zel@hunter2@127.0.0.1:1/board", "postgresql://…:1/board"},
        // What libpq cannot read, or no PostgreSQL at all.
        {"postgresql://zel:hunt%ZZer2hunter2@db.example/board", "a PostgreSQL database"},
        {"postgresql://zel:hunter2@[::1/board", "a PostgreSQL database"},
        {"host=/nonexistent password=hunter2 colour=blue", "a PostgreSQL database"},
        {"host=/nonexistent hunter2", "a PostgreSQL database"},
        {"POSTGRESQL://zel:hunter2@db.example/board", "the database given"},
        {"mysql://zel:hunter2@db.example/board", "the database given"},
        {"zel:hunter2@db.example/board", "the database given"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_EQ(openScoreStore(c.database, error), nullptr) << c.database;
        expectOneLine(error);
        for (const char* secret : {"hunter2", "zel:", "zel@", "ZZer", "user="}) {
            EXPECT_EQ(error.find(secret), std::string::npos) << c.database << ": " << error;
        }
        EXPECT_EQ(describeDatabase(c.database), c.place) << c.database;
    }
    EXPECT_EQ(describeDatabase("/srv/board.sqlite"), "sqlite /srv/board.sqlite");
}

}  // namespace
