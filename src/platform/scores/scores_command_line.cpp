/*
 * Turns argv into settings, an action and, where an argument is refused, a message.
 * parseScoresCommandLine goes from left to right and stops at the first help, version or bad
 * argument; an option with a value finds its reader in a map, which checks the text for its range
 * or for being empty and stores it. The messages are built so that a database's connection string
 * is not repeated in them.
 */
#include "platform/scores/scores_command_line.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>

namespace {

bool readNumber(const std::string& text, double least, double most, double& value) {
    // strtod reads nothing from an empty text and leaves end at its '\0', which would pass for the
    // number 0.
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    const double number = std::strtod(text.c_str(), &end);
    // errno was cleared above because strtod sets it on overflow but never resets it. "12x" stops
    // at the x and is refused. strtod also reads "nan", which would pass the range test below, as
    // every comparison with it is false.
    if (errno != 0 || *end != '\0' || !std::isfinite(number)) return false;
    if (number < least || number > most) return false;
    value = number;
    return true;
}

bool readWhole(const std::string& text, double least, double most, unsigned& value) {
    double number = 0;
    // The value counts, not its spelling: "8e3" is 8000, "2.5" is refused. The cast below is
    // defined only for what fits an unsigned, so `least` and `most` must lie within its range.
    if (!readNumber(text, least, most, number) || number != std::floor(number)) return false;
    value = static_cast<unsigned>(number);
    return true;
}

// An argument as a message may repeat it: an option's name, never what
// might be a value (a connection string and its password, given without
// its option or as --database=...).
std::string unknownArgument(const std::string& arg) {
    // "--port=80" gives "--port", shorter than the whole, so the message shows the name and drops
    // the 80; without an '=' the name is the whole argument.
    const std::string name = arg.substr(0, arg.find('='));
    const bool optionName = name.size() > 1 && name[0] == '-' &&
                            name.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789-") ==
                                std::string::npos;
    if (!optionName) return "an argument that is no option (not repeated here, as it may hold a password)";
    if (name.size() < arg.size()) return "unknown argument '" + name + "=...' (an option's value goes after it, apart)";
    return "unknown argument '" + arg + "'";
}

}  // namespace

ScoresCommandLine parseScoresCommandLine(int argc, const char* const* argv) {
    ScoresCommandLine line;
    ScoresSettings& s = line.settings;
    // This and port are read in another type than their settings have, so they start from the
    // defaults: an option not given writes its default back at the end.
    double replaySeconds = s.ranking.longestPlay.count();
    unsigned port = static_cast<unsigned>(s.port);
    // Each option that takes a value, and how it reads it.
    const std::map<std::string, std::function<bool(const std::string&)>> valued = {
        {"--host", [&](const std::string& v) { s.host = v; return !v.empty(); }},
        {"--port", [&](const std::string& v) { return readWhole(v, 0, 65535, port); }},
        {"--www", [&](const std::string& v) { s.www = v; return !v.empty(); }},
        {"--database", [&](const std::string& v) { s.database = v; return !v.empty(); }},
        {"--seed-every", [&](const std::string& v) { return readNumber(v, 0, 3600, s.seedEvery); }},
        {"--submit-burst", [&](const std::string& v) { return readNumber(v, 1, 1e6, s.submitBurst); }},
        {"--submit-every", [&](const std::string& v) { return readNumber(v, 0, 3600, s.submitEvery); }},
        {"--fastest-pace",
         [&](const std::string& v) { return readNumber(v, 1, 1e6, s.ranking.fastestPace); }},
        {"--replay-threads", [&](const std::string& v) { return readWhole(v, 1, 1024, s.replayThreads); }},
        {"--replay-queue", [&](const std::string& v) { return readWhole(v, 0, 100000, s.replayQueue); }},
        {"--replay-seconds", [&](const std::string& v) { return readNumber(v, 0.01, 3600, replaySeconds); }},
        {"--request-seconds", [&](const std::string& v) { return readNumber(v, 0.1, 3600, s.requestSeconds); }},
    };
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // What follows is not looked at: "--help --bogus" asks for help, while "--bogus --help" is
        // a bad argument.
        if (arg == "--help" || arg == "-h") return line.action = ScoresCommandLine::Action::Help, line;
        if (arg == "--version") return line.action = ScoresCommandLine::Action::Version, line;
        if (arg == "--trust-proxy") {
            s.trustProxy = true;
            continue;
        }
        const auto option = valued.find(arg);
        if (option == valued.end()) {
            line.action = ScoresCommandLine::Action::BadArgument;
            line.why = unknownArgument(arg);
            return line;
        }
        if (i + 1 >= argc || !option->second(argv[i + 1])) {
            line.action = ScoresCommandLine::Action::BadArgument;
            line.why = i + 1 >= argc ? arg + " needs a value"
                                     : "'" + std::string(argv[i + 1]) + "' is no value for " + arg;
            // Replaces the message just made, which would repeat the value given.
            if (arg == "--database" && i + 1 < argc) line.why = "--database needs a value";
            return line;
        }
        ++i;
    }
    // Reached only when every argument was read; the early returns above leave these two settings
    // at their defaults.
    s.port = static_cast<int>(port);
    s.ranking.longestPlay = std::chrono::duration<double>(replaySeconds);
    return line;
}

std::string scoresUsageText() {
    // The defaults in parentheses are plain text, not read from ScoresSettings, so a default
    // changed there must be changed here by hand.
    return "Usage: zelmur-scores [OPTION]...\n"
           "Serves the page of Zelmur! and a board of the best games, each proven by\n"
           "playing its replay.\n"
           "\n"
           "  --host ADDR            listen on ADDR (127.0.0.1; 0.0.0.0 for every interface)\n"
           "  --port N               listen on port N (8081; 0 takes a free one)\n"
           "  --www DIR              serve the page's folder DIR at /\n"
           "  --database D           the board: an SQLite file (zelmur-scores.sqlite)\n"
           "                         or a PostgreSQL connection string (postgresql://...\n"
           "                         or key=value pairs); never repeated in a message\n"
           "  --trust-proxy          take the client's address from X-Forwarded-For\n"
           "                         (behind a load balancer that sets it)\n"
           "  --seed-every S         seconds between two seeds for one address (2)\n"
           "  --submit-burst N       submissions an address may make at once (5)\n"
           "  --submit-every S       seconds until it may make one more (6)\n"
           "  --fastest-pace F       frames a second a game may have played (20)\n"
           "  --replay-threads N     threads that play replays (one a core)\n"
           "  --replay-queue N       replays that may wait for a thread (16)\n"
           "  --replay-seconds S     the longest one replay may take to play (60)\n"
           "  --request-seconds S    the longest a request may take to arrive (20)\n"
           "  -h, --help             show this help and exit\n"
           "      --version          show the version and exit\n";
}

std::string scoresVersionText() { return std::string("zelmur-scores ") + ZELMUR_VERSION + "\n"; }
