#include "platform/scores/postgres_address.h"

#include <libpq-fe.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>

namespace postgres {
namespace {

constexpr const char* kHidden = "…";

bool allOf(const std::string& text, const char* allowed) {
    return !text.empty() && text.find_first_not_of(allowed) == std::string::npos;
}

constexpr const char* kNameCharacters =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789._-";

// A host name or an IPv4 address; an IPv6 address; a socket's folder.
enum class HostKind { Name, Ipv6, Folder, Hidden };

HostKind kindOf(const std::string& host) {
    if (allOf(host, kNameCharacters)) return HostKind::Name;
    if (host.find(':') != std::string::npos && allOf(host, "0123456789abcdefABCDEF:.")) {
        return HostKind::Ipv6;
    }
    if (host[0] == '/' && allOf(host, "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                      "0123456789._-/+")) {
        return HostKind::Folder;
    }
    return HostKind::Hidden;
}

std::vector<std::string> splitCommas(const std::string& text) {
    std::vector<std::string> parts;
    std::size_t from = 0;
    for (;;) {
        const std::size_t comma = text.find(',', from);
        parts.push_back(text.substr(from, comma - from));
        if (comma == std::string::npos) return parts;
        from = comma + 1;
    }
}

struct FreeOptions {
    void operator()(PQconninfoOption* options) const { PQconninfoFree(options); }
};

// libpq's own reason for a string it cannot read, with every quoted part
// (where it repeats the string, or a piece of it) left out but the
// separators it names.
std::string unquoted(const char* message) {
    std::string text = message ? message : "";
    std::string out;
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        if (c == '\n' || c == '\r') continue;
        if (c != '"') {
            out += c;
            continue;
        }
        const std::size_t close = text.find('"', at + 1);
        if (close == std::string::npos) break;  // the rest is quoted
        const std::string quoted = text.substr(at + 1, close - at - 1);
        const bool separator = quoted == "=" || quoted == "]" || quoted == ":" || quoted == "/";
        out += separator ? "\"" + quoted + "\"" : std::string("\"") + kHidden + "\"";
        at = close;
    }
    while (!out.empty() && (out.back() == ' ' || out.back() == ':')) out.pop_back();
    return out;
}

}  // namespace

std::string Address::scrub(std::string text) const {
    for (const std::string& secret : secrets) {
        for (std::size_t at = 0; (at = text.find(secret, at)) != std::string::npos;) {
            text.replace(at, secret.size(), kHidden);
            at += std::strlen(kHidden);
        }
    }
    return text;
}

Address readAddress(const std::string& conninfo) {
    Address address;
    char* error = nullptr;
    const std::unique_ptr<PQconninfoOption, FreeOptions> options(
        PQconninfoParse(conninfo.c_str(), &error));
    if (!options) {
        address.why = "the PostgreSQL connection string given cannot be read (" +
                      unquoted(error) + "); it is not repeated here, as it may hold a password";
        PQfreemem(error);
        return address;
    }
    std::map<std::string, std::string> given;
    for (const PQconninfoOption* option = options.get(); option->keyword; ++option) {
        if (option->val && *option->val) given[option->keyword] = option->val;
    }
    const auto value = [&](const char* key) {
        const auto found = given.find(key);
        return found == given.end() ? std::string() : found->second;
    };
    // Shown where it is a plain name or number; else hidden, and kept from
    // every message.
    const auto shownOrHidden = [&](const std::string& part, bool plain) {
        if (plain) return part;
        address.secrets.push_back(part);
        return std::string(kHidden);
    };

    for (const char* key : {"password", "sslpassword"}) {
        if (!value(key).empty()) address.secrets.push_back(value(key));
    }
    // libpq names the user in quotes ("role "zel" does not exist"): those
    // go, and the same letters elsewhere (a folder's name) stay.
    if (!value("user").empty()) address.secrets.push_back('"' + value("user") + '"');
    // A port that is no number is most likely a password after a user
    // taken for the host ("postgresql://zel:hunter2"): then the host goes too.
    const bool plainPort = value("port").empty() || allOf(value("port"), "0123456789,");
    std::string port;
    if (!value("port").empty()) port = shownOrHidden(value("port"), plainPort);
    const std::string hostText = value("host").empty() ? value("hostaddr") : value("host");
    std::vector<std::string> hosts;
    bool inFolder = false;
    if (!hostText.empty()) {
        for (const std::string& host : splitCommas(hostText)) {
            const HostKind kind = host.empty() || !plainPort ? HostKind::Name : kindOf(host);
            const bool shown = plainPort && kind != HostKind::Hidden;
            inFolder = inFolder || (shown && kind == HostKind::Folder);
            const std::string part = host.empty() ? host : shownOrHidden(host, shown);
            hosts.push_back(shown && kind == HostKind::Ipv6 ? "[" + part + "]" : part);
        }
    }
    std::string database;
    if (!value("dbname").empty()) {
        database = shownOrHidden(value("dbname"), allOf(value("dbname"), kNameCharacters));
    }

    // Several hosts with a port each, as a URI pairs them.
    const std::vector<std::string> ports = splitCommas(port);
    const bool paired = !inFolder && hosts.size() > 1 && ports.size() == hosts.size();
    std::string joined;
    for (std::size_t i = 0; i < hosts.size(); ++i) {
        joined += (i == 0 ? "" : ",") + hosts[i] + (paired && !ports[i].empty() ? ":" + ports[i] : "");
    }
    if (paired) port.clear();
    if (inFolder) {
        address.shown = "postgresql:///" + database + "?host=" + joined;
        if (!port.empty()) address.shown += "&port=" + port;
    } else {
        address.shown = "postgresql://" + joined + (port.empty() ? "" : ":" + port) + "/" + database;
    }
    // The longest first, so that a secret within another goes with it.
    std::sort(address.secrets.begin(), address.secrets.end(),
              [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
    address.secrets.insert(address.secrets.begin(), conninfo);
    address.readable = true;
    return address;
}

}  // namespace postgres
