/*
 * Turns C++ values into statement parameters and reads cells of a libpq result back into C++
 * values. The readers take a cell's pointer and length as they stand and leave the row, the column
 * and NULL to the caller, so they belong after isOk has accepted the result. Both status checks
 * take an empty Result and answer false.
 */
#include "platform/scores/postgres_values.h"

#include <cstring>

namespace postgres {

Parameter number(std::int64_t value) { return Parameter{std::to_string(value), nullptr}; }
Parameter text(const std::string& value) { return Parameter{value, nullptr}; }
// Keeps only the vector's address, so the vector must outlive the parameter.
Parameter bytes(const std::vector<std::uint8_t>& value) { return Parameter{{}, &value}; }

std::int64_t integerAt(const PGresult* result, int row, int column) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(PQgetvalue(result, row, column));
    const int length = PQgetlength(result, row, column);
    std::uint64_t value = 0;
    for (int i = 0; i < length; ++i) {
        value = (value << 8) | bytes[i];
    }
    // Four bytes need their sign carried into 64 bits: FF FF FF FE gathers as 4294967294 and
    // leaves here as -2.
    if (length == 4) {
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
    }
    return static_cast<std::int64_t>(value);
}

std::string textAt(const PGresult* result, int row, int column) {
    return std::string(PQgetvalue(result, row, column), PQgetlength(result, row, column));
}

std::vector<std::uint8_t> bytesAt(const PGresult* result, int row, int column) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(PQgetvalue(result, row, column));
    return std::vector<std::uint8_t>(bytes, bytes + PQgetlength(result, row, column));
}

bool isOk(const Result& result) {
    return result && (PQresultStatus(result.get()) == PGRES_COMMAND_OK ||
                      PQresultStatus(result.get()) == PGRES_TUPLES_OK);
}

bool hasCode(const Result& result, const char* code) {
    const char* state = result ? PQresultErrorField(result.get(), PG_DIAG_SQLSTATE) : nullptr;
    return state && std::strcmp(state, code) == 0;
}

std::string oneLine(const char* text) {
    std::string line;
    bool space = false;
    for (const char* c = text ? text : ""; *c; ++c) {
        if (*c == '\n' || *c == '\r' || *c == '\t' || *c == ' ') {
            // A run of blanks is only remembered here and written before the next character, so
            // leading and trailing ones vanish.
            space = !line.empty();
            continue;
        }
        if (space) {
            line += ' ';
            space = false;
        }
        line += *c;
    }
    return line.empty() ? "no reason given" : line;
}

}  // namespace postgres
