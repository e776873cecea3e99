#pragma once

#include <string>

// What the player asked for on the command line.
struct CommandLine {
    enum class Action { Play, Help, Version, BadArgument };
    Action action = Action::Play;
    std::string badArgument;  // the first argument not understood
};

// No argument plays; --help and --version answer and end; anything else is
// a mistake, named back to the player.
[[nodiscard]] CommandLine parseCommandLine(int argc, const char* const* argv);

// The text of --help: what the game is, its controls, where it finds its
// sounds (`installedSounds` may be empty when the program cannot find
// itself) and its exit statuses.
[[nodiscard]] std::string usageText(const std::string& installedSounds);

// "zelmur 1.0.0", the build's project version.
[[nodiscard]] std::string versionText();

// The two lines for an argument the game does not take.
[[nodiscard]] std::string badArgumentText(const std::string& argument);
