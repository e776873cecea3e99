#pragma once

#include <array>
#include <cstddef>

// The board's tables and queries, one text for SQLite and PostgreSQL. Both
// read $1, $2, … as the statement's parameters (SQLite as named parameters,
// numbered in the order they first appear), and every value comes in
// through them, never as text of the query.
namespace board_sql {

// The two schemas differ where the databases do: the replay's bytes are a
// BLOB in SQLite and a BYTEA in PostgreSQL, and PostgreSQL compares the ids
// byte by byte ("C") as SQLite does, whatever the database's locale, so that
// ties of score and time fall to the same game in both. The index on the
// hand-out time serves forgetting old seeds; the other, the rank order.
// A game whose replay was played and refused has a row in `refused`, a table
// of its own so that a board made before it gains it as it opens; the row
// goes with its seed when the seed is forgotten.
inline constexpr const char* kSqliteSchema = R"(
CREATE TABLE IF NOT EXISTS games (
    id TEXT NOT NULL PRIMARY KEY,
    seed BIGINT NOT NULL,
    handed_out_ms BIGINT NOT NULL
);
CREATE INDEX IF NOT EXISTS games_by_hand_out ON games (handed_out_ms);
CREATE TABLE IF NOT EXISTS ranked (
    id TEXT NOT NULL PRIMARY KEY REFERENCES games (id),
    name TEXT NOT NULL,
    score BIGINT NOT NULL,
    level INTEGER NOT NULL,
    frames BIGINT NOT NULL,
    ranked_ms BIGINT NOT NULL,
    replay BLOB NOT NULL
);
CREATE INDEX IF NOT EXISTS ranked_in_order ON ranked (score DESC, ranked_ms ASC, id ASC);
CREATE TABLE IF NOT EXISTS refused (
    id TEXT NOT NULL PRIMARY KEY REFERENCES games (id) ON DELETE CASCADE,
    refused_ms BIGINT NOT NULL
);
)";

inline constexpr const char* kPostgresSchema = R"(
CREATE TABLE IF NOT EXISTS games (
    id TEXT COLLATE "C" NOT NULL PRIMARY KEY,
    seed BIGINT NOT NULL,
    handed_out_ms BIGINT NOT NULL
);
CREATE INDEX IF NOT EXISTS games_by_hand_out ON games (handed_out_ms);
CREATE TABLE IF NOT EXISTS ranked (
    id TEXT COLLATE "C" NOT NULL PRIMARY KEY REFERENCES games (id),
    name TEXT NOT NULL,
    score BIGINT NOT NULL,
    level INTEGER NOT NULL,
    frames BIGINT NOT NULL,
    ranked_ms BIGINT NOT NULL,
    replay BYTEA NOT NULL
);
CREATE INDEX IF NOT EXISTS ranked_in_order ON ranked (score DESC, ranked_ms ASC, id ASC);
CREATE TABLE IF NOT EXISTS refused (
    id TEXT COLLATE "C" NOT NULL PRIMARY KEY REFERENCES games (id) ON DELETE CASCADE,
    refused_ms BIGINT NOT NULL
);
)";

// A duplicate id is an error of the database's (the primary key's), so that
// no seed handed out is ever replaced by another.
inline constexpr const char* kHandOut =
    "INSERT INTO games (id, seed, handed_out_ms) VALUES ($1, $2, $3)";

// seed, handed-out time, whether the game is ranked and whether refused.
inline constexpr const char* kFindHandedOut =
    "SELECT g.seed, g.handed_out_ms, r.id IS NOT NULL, f.id IS NOT NULL FROM games g "
    "LEFT JOIN ranked r ON r.id = g.id LEFT JOIN refused f ON f.id = g.id WHERE g.id = $1";

// A second refusal of the same game keeps the first's time.
inline constexpr const char* kRefuse =
    "INSERT INTO refused (id, refused_ms) VALUES ($1, $2) ON CONFLICT (id) DO NOTHING";

inline constexpr const char* kGameExists = "SELECT 1 FROM games WHERE id = $1";

// No row where the id is ranked already: the primary key decides, also
// between two writers at once.
inline constexpr const char* kInsertRanked =
    "INSERT INTO ranked (id, name, score, level, frames, ranked_ms, replay) "
    "VALUES ($1, $2, $3, $4, $5, $6, $7) ON CONFLICT (id) DO NOTHING";

// The ranked games before one of (score $1, time $2, id $3) in rank order.
inline constexpr const char* kCountBefore =
    "SELECT COUNT(*) FROM ranked WHERE score > $1 "
    "OR (score = $1 AND (ranked_ms < $2 OR (ranked_ms = $2 AND id < $3)))";

inline constexpr const char* kBoard =
    "SELECT name, score, level, ranked_ms, id FROM ranked "
    "ORDER BY score DESC, ranked_ms ASC, id ASC LIMIT $1";

inline constexpr const char* kRankedGame =
    "SELECT name, score, level, frames, ranked_ms, replay FROM ranked WHERE id = $1";

inline constexpr const char* kForgetUnranked =
    "DELETE FROM games WHERE handed_out_ms < $1 "
    "AND NOT EXISTS (SELECT 1 FROM ranked WHERE ranked.id = games.id)";

// The queries by number, for the statements a connection prepares once.
enum class Query : std::size_t {
    HandOut,
    FindHandedOut,
    GameExists,
    InsertRanked,
    CountBefore,
    Board,
    RankedGame,
    ForgetUnranked,
    Refuse,
};
inline constexpr std::size_t kQueryCount = 9;
inline constexpr std::array<const char*, kQueryCount> kQueryTexts = {
    kHandOut,     kFindHandedOut, kGameExists, kInsertRanked,   kCountBefore,
    kBoard,       kRankedGame,    kForgetUnranked, kRefuse,
};

inline constexpr std::size_t index(Query query) { return static_cast<std::size_t>(query); }

}  // namespace board_sql
