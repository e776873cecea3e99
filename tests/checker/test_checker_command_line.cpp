/*
 * Runs the checker's argument parser over a table of command lines and compares the action, the
 * file and the complaint it gives for each.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/checker/checker_command_line.h"

namespace {

using Action = CheckerCommandLine::Action;

// Puts a program name in front, as main would receive it, so an empty row still passes a count of
// 1. The vector is a copy, which leaves the table's row as it was.
CheckerCommandLine parsed(std::vector<const char*> arguments) {
    arguments.insert(arguments.begin(), "zelmur-replay");
    return parseCheckerCommandLine(static_cast<int>(arguments.size()), arguments.data());
}

// After "--" even "--help" is a file name. Help wins over an earlier "--version", and a refused
// second file leaves the first one named.
TEST(CheckerCommandLine, TakesOneFileOrAQuestion) {
    struct Case {
        std::vector<const char*> arguments;
        Action action;
        std::string file;
        std::string badArgument;
    } const cases[] = {
        {{"game.zlmr"}, Action::Check, "game.zlmr", ""},
        {{"-"}, Action::Check, "-", ""},
        {{"--", "-odd.zlmr"}, Action::Check, "-odd.zlmr", ""},
        {{"--help"}, Action::Help, "", ""},
        {{"--version", "game.zlmr"}, Action::Version, "game.zlmr", ""},
        {{"--version", "--help"}, Action::Help, "", ""},
        {{}, Action::BadArgument, "", "no replay file named"},
        {{"-h"}, Action::BadArgument, "", "unknown argument '-h'"},
        {{"a.zlmr", "b.zlmr"}, Action::BadArgument, "a.zlmr",
         "one replay at a time ('b.zlmr' is a second)"},
        {{"--", "--help"}, Action::Check, "--help", ""},
    };
    // A failure is labelled by the row's first argument, which some rows share.
    for (const Case& c : cases) {
        const CheckerCommandLine line = parsed(c.arguments);
        const std::string shown = c.arguments.empty() ? "(none)" : c.arguments[0];
        EXPECT_EQ(line.action, c.action) << shown;
        EXPECT_EQ(line.file, c.file) << shown;
        EXPECT_EQ(line.badArgument, c.badArgument) << shown;
    }
}

}  // namespace
