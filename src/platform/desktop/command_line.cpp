#include "platform/desktop/command_line.h"

#include <string_view>

CommandLine parseCommandLine(int argc, const char* const* argv) {
    CommandLine line;
    bool help = false;
    bool version = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--help") {
            help = true;
        } else if (argument == "--version") {
            version = true;
        } else {
            line.action = CommandLine::Action::BadArgument;
            line.badArgument = argv[i];
            return line;
        }
    }
    // Asked for both, the player gets the help, which names the version too.
    if (help) {
        line.action = CommandLine::Action::Help;
    } else if (version) {
        line.action = CommandLine::Action::Version;
    }
    return line;
}

std::string versionText() { return std::string("zelmur ") + ZELMUR_VERSION + "\n"; }

std::string usageText(const std::string& installedSounds) {
    const std::string otherwise =
        installedSounds.empty() ? "the data folder installed with the game" : installedSounds;
    return "Usage: zelmur [--help | --version]\n"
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
           "  Escape, or closing the window  quit\n"
           "\n"
           "Gamepads:\n"
           "  left stick or d-pad            one lane per push past half-way\n"
           "  A or Start                     start play from the title screen\n"
           "  Start                          pause, and resume (A resumes too)\n"
           "\n"
           "Sounds: shot.ogg, get.ogg and music.ogg are read from the folder the game\n"
           "is started in, or else from " +
           otherwise +
           ".\n"
           "\n"
           "Options:\n"
           "  --help     show this help and exit\n"
           "  --version  show the version and exit\n"
           "\n"
           "Exit status: 0 when the player quits; 1 when the game cannot open its\n"
           "window (no display, or a display without OpenGL); 2 for an argument it\n"
           "does not take.\n";
}

std::string badArgumentText(const std::string& argument) {
    return "zelmur: unknown argument '" + argument + "'\nTry 'zelmur --help'.\n";
}
