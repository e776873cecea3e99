/*
 * Turns the arguments of the program into a CommandLine and words the texts that answer for it:
 * the help, the version and the complaint about a mistake. The parser goes through the arguments
 * once, from left to right, gathering values into the result and flags into locals, and chooses
 * the action only when all of them are read. A mistake ends the pass at once and is carried in the
 * result as a kind and an argument, which badArgumentText later turns into words. Nothing is
 * printed here: each text goes back to the caller as a string.
 */
#include "platform/desktop/command_line.h"

#include <string_view>

namespace {

using Mistake = CommandLine::Mistake;

// Starts from a fresh CommandLine, so a folder, a file or full screen gathered before the mistake
// does not come along with it.
CommandLine mistaken(Mistake mistake, std::string_view argument) {
    CommandLine line;
    line.action = CommandLine::Action::BadArgument;
    line.mistake = mistake;
    line.badArgument = argument;
    return line;
}

// An option that takes a value, as "--record DIR" or "--record=DIR".
// Returns false if `argument` is not that option; else the value goes to
// `value`, and `i` past it.
bool takeValue(std::string_view name, int argc, const char* const* argv, int& i,
               std::string_view& value, bool& missing) {
    // The views point into argv and copy nothing; the text is copied only when the caller assigns
    // it to a string of the CommandLine.
    const std::string_view argument = argv[i];
    missing = false;
    if (argument == name) {
        if (i + 1 == argc) {
            // Still true, because the option was recognised: false would send the caller on to its
            // later branches, and the player would read of an unknown argument instead of a
            // missing value.
            missing = true;
            return true;
        }
        // Moves the caller's own loop index, so that its next ++i steps over the value. The value
        // is taken whatever it looks like: "--record --help" names a folder called "--help".
        value = argv[++i];
    } else if (argument.size() > name.size() && argument.substr(0, name.size()) == name &&
               argument[name.size()] == '=') {
        // Only the first "=" divides: in "--record=a=b" the name has 8 characters, so the value
        // starts at index 9 and is "a=b". "--recorder" has an "e" at index 8 and is not this
        // option.
        value = argument.substr(name.size() + 1);
    } else {
        return false;
    }
    // Catches both "--record=" and an empty argument after "--record". An empty folder must not
    // get through, since an empty recordFolder means that no game is kept.
    missing = value.empty();
    return true;
}

}  // namespace

// Mistakes come before everything else: "--help --foo" is a BadArgument, and so is --record with
// --replay even if --help is there too. Without a mistake, --help outranks --version, and
// --version outranks watching.
CommandLine parseCommandLine(int argc, const char* const* argv) {
    CommandLine line;
    bool help = false;
    bool version = false;
    bool record = false;
    bool replay = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        std::string_view value;
        bool missing = false;
        if (argument == "--help") {
            help = true;
        } else if (argument == "--version") {
            version = true;
        } else if (argument == "--fullscreen") {
            line.fullScreen = true;
        } else if (takeValue("--record", argc, argv, i, value, missing)) {
            // Tested before the repetition, so "--record a --record" is told that a value is
            // missing, not that the option is given twice.
            if (missing) return mistaken(Mistake::MissingValue, "--record");
            if (record) return mistaken(Mistake::Repeated, "--record");
            record = true;
            line.recordFolder = value;
        } else if (takeValue("--replay", argc, argv, i, value, missing)) {
            if (missing) return mistaken(Mistake::MissingValue, "--replay");
            if (replay) return mistaken(Mistake::Repeated, "--replay");
            replay = true;
            line.replayFile = value;
        } else {
            // Also reached by an empty argument, by a bare file name and by a value on an option
            // that takes none, such as "--help=x".
            return mistaken(Mistake::Unknown, argument);
        }
    }
    // A replay being watched plays no game of its own to keep.
    if (record && replay) return mistaken(Mistake::RecordWhileWatching, "--record");
    // Asked for both, the player gets the help, which names the version too.
    if (help) {
        line.action = CommandLine::Action::Help;
    } else if (version) {
        line.action = CommandLine::Action::Version;
    } else if (replay) {
        line.action = CommandLine::Action::Watch;
    }
    // With none of the three flags set the action is still Play, its initial value; --record and
    // --fullscreen only fill in fields and never change it.
    return line;
}

// The std::string comes first because two plain character arrays cannot be joined with +.
std::string versionText() { return std::string("zelmur ") + ZELMUR_VERSION + "\n"; }

std::string usageText(const std::string& installedSounds) {
    // Worded to end the sentence "or else from ...", so it carries no full stop of its own.
    const std::string otherwise =
        installedSounds.empty() ? "the data folder installed with the game" : installedSounds;
    // The compiler joins the neighbouring literals into one, which works only while ZELMUR_VERSION
    // is itself a string literal. The one run-time piece is `otherwise`, added with +. Lines are
    // broken by hand, so text added here needs its own line ends and column spacing.
    return "Usage: zelmur [--record DIR | --replay FILE | --help | --version]\n"
           "\n"
           "Zelmur! " ZELMUR_VERSION
           ", an arcade game in a tunnel drawn with lines. A cannon on the\n"
           "inner ring fires shots outward along the lanes; hold a shot's lane at the\n"
           "rim as it arrives to catch it.\n"
           "\n"
           "Controls:\n"
           "  Space or a mouse click         start play from the title screen\n"
           "  Left / Right arrow             move one lane round the tunnel\n"
           "  mouse wheel                    move one lane per notch\n"
           "  drag with a mouse button held  take the lane under the pointer\n"
           "  P                              pause, and resume (also Space or a click)\n"
           "  M                              sound off, and on again\n"
           "  S                              settings, from the title: the keys of\n"
           "                                 play and the volumes, kept in\n"
           "                                 $XDG_CONFIG_HOME/zelmur/settings\n"
           "                                 (~/.config where it is unset)\n"
           "  F11                            full screen, and back\n"
           "  Escape, or closing the window  quit\n"
           "\n"
           "Gamepads:\n"
           "  left stick or d-pad            one lane per push past half-way\n"
           "  A or Start                     start play from the title screen\n"
           "  Start                          pause, and resume (A resumes too)\n"
           "  Back (Select)                  settings, from the title\n"
           "\n"
           "Sounds: shot.ogg, get.ogg and music.ogg are read from the folder the game\n"
           "is started in, or else from " +
           otherwise +
           ".\n"
           "\n"
           "Options:\n"
           "  --record DIR   keep every game that ends (lost, or quit once play had\n"
           "                 begun) in DIR, a file for each, named by the date, the\n"
           "                 time and the score: zelmur-2026-12-19-114233-score-1230.zlmr\n"
           "  --replay FILE  watch a kept game as it was played, with its sounds:\n"
           "                 P pauses, F plays four times as fast and back, M turns the\n"
           "                 sound off and on, Escape ends; the last picture stays\n"
           "  --fullscreen   start in full screen, on the screen the window opens on\n"
           "                 (F11 leaves it)\n"
           "  --help         show this help and exit\n"
           "  --version      show the version and exit\n"
           "\n"
           "Exit status: 0 when the player quits; 1 when the game cannot open its\n"
           "window (no display, or a display without OpenGL), or the replay does not\n"
           "play as it was recorded; 2 for an argument it does not take, a DIR it\n"
           "cannot write into, or a FILE it cannot read as a replay.\n";
}

std::string badArgumentText(const CommandLine& line) {
    std::string first;
    switch (line.mistake) {
        case Mistake::MissingValue:
            // The comparison holds because the parser stores the bare option name for this
            // mistake, even when the player wrote "--record=".
            first = line.badArgument +
                    (line.badArgument == "--record" ? " needs a folder" : " needs a file");
            break;
        case Mistake::Repeated:
            first = line.badArgument + " is given twice";
            break;
        case Mistake::RecordWhileWatching:
            first = "--record and --replay cannot go together (watching records nothing)";
            break;
        case Mistake::None:
        // None shares the wording for Unknown, so `first` is set for every enumerator. There is no
        // default, which lets a compiler that checks switches over enums point here when a new
        // Mistake is added.
        case Mistake::Unknown:
            first = "unknown argument '" + line.badArgument + "'";
            break;
    }
    return "zelmur: " + first + "\nTry 'zelmur --help'.\n";
}
