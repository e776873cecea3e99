/*
 * Runs a store call's statements under its one deadline and turns their failures into a status and
 * a reason.
 */
#include "platform/scores/postgres_call.h"

namespace postgres {
namespace {

// Bytes that are not UTF-8, in an id a client sent.
constexpr const char* kNotUtf8 = "22021";

}  // namespace

Result Call::run(board_sql::Query query, const std::vector<Parameter>& parameters) {
    // Counted before it is sent, so a failed first statement leaves 1, which the store's retry
    // looks for.
    ++statements;
    return connection.run(query, parameters, deadline, error);
}

bool Call::command(const char* sql) {
    ++statements;
    return connection.command(sql, deadline, error);
}

StoreStatus Call::findById(board_sql::Query query, const std::string& id, Result& row) {
    row = run(query, {text(id)});
    // Tested before isOk, which would make this error Unavailable.
    if (hasCode(row, kNotUtf8)) {
        return StoreStatus::NotFound;
    }
    if (!isOk(row)) {
        return failed(row);
    }
    return PQntuples(row.get()) == 0 ? StoreStatus::NotFound : StoreStatus::Ok;
}

StoreStatus Call::failed(const Result& result) {
    // A null result has no message of its own; the reason run left in error stands.
    if (result) {
        error = oneLine(PQresultErrorMessage(result.get()));
    }
    return StoreStatus::Unavailable;
}

}  // namespace postgres
