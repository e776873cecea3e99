#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// A seed handed out for one ranked game.
struct HandedOutGame {
    std::string id;  // 32 hex digits
    std::uint32_t seed = 0;
    std::int64_t handedOutMs = 0;  // Unix time, milliseconds
    // As found: its replay was played and refused, which spends the id.
    bool refused = false;
};

// A game whose replay the server has played through, as it goes on the board.
struct RankedGame {
    std::string id;
    std::string name;
    std::uint32_t score = 0;
    std::uint32_t level = 0;
    std::uint64_t frames = 0;
    std::int64_t rankedMs = 0;  // Unix time, milliseconds
    std::vector<std::uint8_t> replay;
};

struct BoardLine {
    std::uint32_t rank = 0;
    std::string name;
    std::uint32_t score = 0;
    std::uint32_t level = 0;
    std::int64_t rankedMs = 0;
    std::string id;
};

enum class StoreStatus {
    Ok,
    NotFound,       // no such game
    AlreadyRanked,  // the game is on the board already
    Unavailable,    // the database cannot be reached, read or written now
};

// Where the board lives: SQLite or PostgreSQL, the same schema and queries.
// Every call may come from any of the server's threads at once; a call that
// meets a database that is gone answers Unavailable, and a later call tries
// it again, so the store comes back by itself.
class ScoreStore {
  public:
    virtual ~ScoreStore() = default;

    virtual StoreStatus handOut(const HandedOutGame& game) = 0;
    // The seed of a game handed out; `ranked` tells whether it is on the board.
    virtual StoreStatus findHandedOut(const std::string& id, HandedOutGame& game,
                                      bool& ranked) = 0;
    // Puts a game on the board in one transaction, once per id: its rank
    // among all the ranked games (best score first; of equal scores, the
    // earlier ranked, then the smaller id, first).
    virtual StoreStatus rank(const RankedGame& game, std::uint32_t& rank) = 0;
    // Spends the id of a game whose replay was played and refused, so that
    // no replay of it is played again; NotFound where no such game is kept.
    virtual StoreStatus refuse(const std::string& id, std::int64_t refusedMs) = 0;
    // The best `limit` games, in rank order.
    virtual StoreStatus board(std::uint32_t limit, std::vector<BoardLine>& lines) = 0;
    // A ranked game with its replay.
    virtual StoreStatus rankedGame(const std::string& id, RankedGame& game) = 0;
    // Forgets the seeds handed out before `handedOutBeforeMs` and never ranked.
    virtual StoreStatus forgetUnrankedBefore(std::int64_t handedOutBeforeMs) = 0;
    // The last failure, in a line for the server's log (never a secret).
    [[nodiscard]] virtual std::string lastError() const = 0;
};

// `database` is a PostgreSQL connection string ("postgresql://…",
// "postgres://…" or key=value pairs) or the path of an SQLite file, made
// where missing. Creates the schema where missing. Returns null and says
// why where it cannot, never with the user or password of a connection
// string, whatever its shape.
std::unique_ptr<ScoreStore> openScoreStore(const std::string& database, std::string& error);

// What a message or the log may call the board's place: "sqlite PATH", or a
// PostgreSQL address without its user or password (postgresql://HOST:PORT/DB).
[[nodiscard]] std::string describeDatabase(const std::string& database);
