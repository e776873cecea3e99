/*
 * Declares what reading the command line yields, and the texts for help and version.
 */
#pragma once

#include <string>

#include "platform/scores/scores_settings.h"

struct ScoresCommandLine {
    enum class Action { Serve, Help, Version, BadArgument };
    // Stays Serve unless an argument changes it.
    Action action = Action::Serve;
    ScoresSettings settings;
    std::string why;  // for a bad argument
};

[[nodiscard]] ScoresCommandLine parseScoresCommandLine(int argc, const char* const* argv);
[[nodiscard]] std::string scoresUsageText();
[[nodiscard]] std::string scoresVersionText();
