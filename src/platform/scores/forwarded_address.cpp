/*
 * Takes the text after the last comma of the last line, and passes it through binary form and back
 * to settle its spelling.
 */
#include "platform/scores/forwarded_address.h"

#include <arpa/inet.h>
#include <netinet/in.h>

namespace {

std::string trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace

std::optional<std::string> lastForwardedAddress(const std::vector<std::string>& lines) {
    if (lines.empty()) return std::nullopt;
    const std::string& line = lines.back();
    const std::size_t comma = line.rfind(',');
    const std::string last = trimmed(comma == std::string::npos ? line : line.substr(comma + 1));
    char text[INET6_ADDRSTRLEN] = {};
    in_addr v4{};
    in6_addr v6{};
    if (inet_pton(AF_INET, last.c_str(), &v4) == 1) {
        return std::string(inet_ntop(AF_INET, &v4, text, sizeof(text)));
    }
    if (inet_pton(AF_INET6, last.c_str(), &v6) == 1) {
        return std::string(inet_ntop(AF_INET6, &v6, text, sizeof(text)));
    }
    return std::nullopt;
}
