#pragma once

#include <string>

// What was asked of the replay checker on its command line.
struct CheckerCommandLine {
    enum class Action { Check, Help, Version, BadArgument };
    Action action = Action::Check;
    std::string file;         // the replay to check; "-" is standard input
    std::string badArgument;  // what was wrong, when the action is BadArgument
};

// One replay file checks it; --help and --version answer and end; "--" ends
// the options, so that a file may be named with a leading dash.
[[nodiscard]] CheckerCommandLine parseCheckerCommandLine(int argc, const char* const* argv);

// The text of --help: what the checker does, what it prints and its exit
// statuses.
[[nodiscard]] std::string checkerUsageText();

// "zelmur-replay 1.0.0", the game's own version: a checker plays the rules
// of the game it was built with.
[[nodiscard]] std::string checkerVersionText();

// The two lines for an argument the checker does not take.
[[nodiscard]] std::string checkerBadArgumentText(const std::string& why);
