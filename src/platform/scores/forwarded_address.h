#pragma once

#include <optional>
#include <string>
#include <vector>

// The client behind a trusted proxy: the last address of the X-Forwarded-For
// lines, read as one list in their order (a proxy appends the address it saw
// to the list, or adds a line of its own after the client's). Only that one
// is the proxy's; every other a client can write itself. It is the address
// in its usual spelling where it reads as an IPv4 or IPv6 address, so that
// one client cannot spell itself several ways; none where it does not.
[[nodiscard]] std::optional<std::string> lastForwardedAddress(const std::vector<std::string>& lines);
