#pragma once

#include <string>
#include <vector>

#include "platform/scores/board_sql.h"
#include "platform/scores/postgres_connection.h"
#include "platform/scores/postgres_values.h"
#include "platform/scores/score_store.h"

namespace postgres {

// What one call of the store does on a connection: its statements, all by
// one deadline, counted (a call that failed at its first may be tried
// again), and its reason for an Unavailable.
struct Call {
    Connection& connection;
    Clock::time_point deadline;
    std::string error;
    int statements = 0;

    Result run(board_sql::Query query, const std::vector<Parameter>& parameters);
    bool command(const char* sql);
    // The row a query finds by a game's id in `row`: NotFound where there is
    // none, or where the id is not UTF-8, which no game's is.
    StoreStatus findById(board_sql::Query query, const std::string& id, Result& row);
    // An answer that is a failure of its own: said, and Unavailable.
    StoreStatus failed(const Result& result);
};

}  // namespace postgres
