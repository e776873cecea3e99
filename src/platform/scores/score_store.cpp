#include "platform/scores/score_store.h"

#include "platform/scores/postgres_store.h"
#include "platform/scores/sqlite_store.h"

namespace {

// libpq reads a URI of either scheme; anything else names a file.
bool namesPostgres(const std::string& database) {
    return database.rfind("postgresql://", 0) == 0 || database.rfind("postgres://", 0) == 0;
}

}  // namespace

std::unique_ptr<ScoreStore> openScoreStore(const std::string& database, std::string& error) {
    if (namesPostgres(database)) {
        return openPostgresStore(database, error);
    }
    return openSqliteStore(database, error);
}
