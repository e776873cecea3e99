/*
 * Turns the checker's arguments into one action and builds the texts it prints. Parsing goes left
 * to right and stops at the first argument it cannot take; help, version and a missing file are
 * settled only after the loop, once every argument has been seen.
 */
#include "platform/checker/checker_command_line.h"

#include <string_view>

#include "core/game_version.h"
#include "core/replay_format.h"
#include "platform/checker/replay_file.h"

namespace {

std::string versionNumber() {
    return std::to_string(kGameVersion.major) + "." + std::to_string(kGameVersion.minor) + "." +
           std::to_string(kGameVersion.patch);
}

}  // namespace

CheckerCommandLine parseCheckerCommandLine(int argc, const char* const* argv) {
    CheckerCommandLine line;
    bool help = false;
    bool version = false;
    bool options = true;
    bool named = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        // Only the first -- ends the options; a second is taken as a file name.
        if (options && argument == "--") {
            options = false;
        } else if (options && argument == "--help") {
            help = true;
        } else if (options && argument == "--version") {
            version = true;
        } else if (options && argument.size() > 1 && argument[0] == '-') {
            // A lone - is too short to land here and is taken as the file. The error wins over an
            // earlier --help, since the function returns at once.
            line.action = CheckerCommandLine::Action::BadArgument;
            line.badArgument = "unknown argument '" + std::string(argument) + "'";
            return line;
        } else if (named) {
            // The -- does not lift this limit: in 'a -- b' the b is refused.
            line.action = CheckerCommandLine::Action::BadArgument;
            line.badArgument = "one replay at a time ('" + std::string(argument) + "' is a second)";
            return line;
        } else {
            line.file = argument;
            // A flag of its own, because an empty argument also counts as a named file.
            named = true;
        }
    }
    // Asked for both, the help comes first, as in the game, and names the version.
    if (help) {
        // A file named beside --help or --version stays in line.file, but the action is no longer
        // Check.
        line.action = CheckerCommandLine::Action::Help;
    } else if (version) {
        line.action = CheckerCommandLine::Action::Version;
    } else if (!named) {
        line.action = CheckerCommandLine::Action::BadArgument;
        line.badArgument = "no replay file named";
    }
    return line;
}

std::string checkerVersionText() { return "zelmur-replay " + versionNumber() + "\n"; }

// The limits are joined in from kLargestReplayBytes and kLongestReadSeconds, so a change to either
// shows here; the exit statuses are plain text and must be changed by hand along with the
// checker's main.
std::string checkerUsageText() {
    return "Usage: zelmur-replay [--help | --version] FILE\n"
           "\n"
           "Plays a replay of Zelmur! " +
           versionNumber() +
           " headless, frame by frame as the game played\n"
           "it: the rules, and each frame's picture, which draws random numbers too.\n"
           "Prints one line of JSON on standard output: the replay's format, the game\n"
           "version that recorded it, its seed and frames, the frames played, the score\n"
           "and level they reach, and whether the replay reaches its own recorded digest:\n"
           "  {\"format\":1,\"gameVersion\":\"1.0.0\",\"seed\":7,\"frames\":3000,\n"
           "   \"framesPlayed\":3000,\"score\":1234,\"level\":5,\"verified\":true}\n"
           "Where it does not, \"verified\" is false and \"reason\" says why.\n"
           "\n"
           "FILE may be - for standard input. A replay is at most " +
           std::to_string(kLargestReplayBytes) +
           " bytes, a day\n"
           "of play, and no more is read; a pipe or a device must give them within " +
           std::to_string(kLongestReadSeconds) +
           " s,\n"
           "and a FIFO that no program writes holds nothing.\n"
           "\n"
           "Options:\n"
           "  --help     show this help and exit\n"
           "  --version  show the version and exit\n"
           "\n"
           "Exit status: 0 when the replay reaches its own digest; 1 when it does not,\n"
           "or asks for what the game cannot do; 2 when FILE cannot be read or is not a\n"
           "replay (said on standard error, with no JSON), or for an argument the\n"
           "checker does not take.\n";
}

// The reason goes in without a final newline, since one is added here.
std::string checkerBadArgumentText(const std::string& why) {
    return "zelmur-replay: " + why + "\nTry 'zelmur-replay --help'.\n";
}
