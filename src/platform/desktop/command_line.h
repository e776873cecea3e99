#pragma once

#include <string>

// What the player asked for on the command line.
struct CommandLine {
    enum class Action { Play, Watch, Help, Version, BadArgument };
    // What is wrong with the arguments, for Action::BadArgument.
    enum class Mistake { None, Unknown, MissingValue, Repeated, RecordWhileWatching };
    Action action = Action::Play;
    std::string recordFolder;  // --record DIR: where each game that ends is kept ("" for nowhere)
    std::string replayFile;    // --replay FILE: the game to watch, for Action::Watch
    bool fullScreen = false;   // --fullscreen: the window starts in full screen
    Mistake mistake = Mistake::None;
    std::string badArgument;  // the argument the mistake is about
};

// No argument plays, --record DIR plays and keeps every game, --replay FILE
// shows a recorded game, --fullscreen with either starts in full screen; --help and --version answer and end; anything else
// is a mistake, named back to the player.
[[nodiscard]] CommandLine parseCommandLine(int argc, const char* const* argv);

// The text of --help: what the game is, its controls, where it finds its
// sounds (`installedSounds` may be empty when the program cannot find
// itself) and its exit statuses.
[[nodiscard]] std::string usageText(const std::string& installedSounds);

// "zelmur 1.0.0", the build's project version.
[[nodiscard]] std::string versionText();

// The two lines for arguments the game does not take.
[[nodiscard]] std::string badArgumentText(const CommandLine& line);
