#pragma once

#include <string>
#include <vector>

namespace postgres {

// What the server may say of a libpq connection string, which may hold a
// password: where it leads (host, port, database), never who connects or
// with what, and not even that where the string cannot be read.
struct Address {
    bool readable = false;
    // postgresql://HOST:PORT/DATABASE, or with ?host=FOLDER for a socket's
    // folder; a part that is no plain name or number shows as "…".
    std::string shown;
    // Why it cannot be read, in words of our own, quoting none of it.
    std::string why;
    // What a message must never hold: the string itself, the password, the
    // user as libpq quotes it, and every part of the string not shown.
    std::vector<std::string> secrets;

    // `text` with every secret replaced by "…".
    [[nodiscard]] std::string scrub(std::string text) const;
};

// Reads a connection string as libpq does (a postgresql:// URI or
// key=value pairs).
[[nodiscard]] Address readAddress(const std::string& conninfo);

}  // namespace postgres
