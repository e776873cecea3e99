#include "platform/scores/score_store.h"

#include "platform/scores/postgres_address.h"
#include "platform/scores/postgres_store.h"
#include "platform/scores/sqlite_store.h"

namespace {

enum class Place { Sqlite, Postgres, Unknown };

// libpq reads a URI of either scheme, and key=value pairs; anything else
// names a file. A string that looks like a connection string of another
// shape is neither: it is refused without being repeated, as it may hold a
// password (a file of that name would keep it on disk, and a message about
// the file would print it).
Place placeOf(const std::string& database, std::string& why) {
    if (database.rfind("postgresql://", 0) == 0 || database.rfind("postgres://", 0) == 0) {
        return Place::Postgres;
    }
    if (database.find("://") != std::string::npos) {
        why = "the database given is an address, but not a PostgreSQL one (postgresql://...)";
        return Place::Unknown;
    }
    if (database.find('=') != std::string::npos) return Place::Postgres;
    if (database.find('@') != std::string::npos) {
        why = "the database given holds an '@', as a connection string's user does, but it is "
              "neither a postgresql:// address nor key=value pairs";
        return Place::Unknown;
    }
    return Place::Sqlite;
}

constexpr const char* kNotRepeated = "; it is not repeated here, as it may hold a password";

}  // namespace

std::unique_ptr<ScoreStore> openScoreStore(const std::string& database, std::string& error) {
    std::string why;
    switch (placeOf(database, why)) {
        case Place::Postgres: return openPostgresStore(database, error);
        case Place::Sqlite: return openSqliteStore(database, error);
        case Place::Unknown: break;
    }
    error = why + kNotRepeated;
    return nullptr;
}

std::string describeDatabase(const std::string& database) {
    std::string why;
    switch (placeOf(database, why)) {
        case Place::Sqlite: return "sqlite " + database;
        case Place::Postgres: {
            const postgres::Address address = postgres::readAddress(database);
            return address.readable ? address.shown : "a PostgreSQL database";
        }
        case Place::Unknown: break;
    }
    return "the database given";
}
