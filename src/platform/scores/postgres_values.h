#pragma once

#include <libpq-fe.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// What goes into a PostgreSQL statement and what comes back: parameters,
// answers read from binary, and their errors in one line.
namespace postgres {

struct ClearResult {
    void operator()(PGresult* result) const { PQclear(result); }
};
using Result = std::unique_ptr<PGresult, ClearResult>;

// A parameter as PostgreSQL reads it: numbers and text as text, bytes as
// bytes (binary), so nothing is ever spelt into a query.
struct Parameter {
    std::string text;
    const std::vector<std::uint8_t>* bytes = nullptr;
};

Parameter number(std::int64_t value);
Parameter text(const std::string& value);
Parameter bytes(const std::vector<std::uint8_t>& value);

// Answers come binary: integers big-endian in 1 (a boolean), 4 or 8 bytes.
std::int64_t integerAt(const PGresult* result, int row, int column);
std::string textAt(const PGresult* result, int row, int column);
std::vector<std::uint8_t> bytesAt(const PGresult* result, int row, int column);

// An answer that is no error of its own.
bool isOk(const Result& result);
// An error answer of this SQLSTATE code.
bool hasCode(const Result& result, const char* code);

// libpq's messages span lines ("…failed: …\n\tIs the server running…"):
// the log wants one.
std::string oneLine(const char* text);

}  // namespace postgres
