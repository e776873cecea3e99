/*
 * Runs the command line parser over a table of argument lists and compares the action and the full
 * screen flag, then looks for the option and its key in the help text.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/desktop/command_line.h"

namespace {

// The arguments come without the program's name, which the test puts in front. For a bad argument
// the flag is expected to be false.
struct FullScreenCase {
    std::vector<const char*> arguments;
    CommandLine::Action action;
    bool fullScreen;
};

// --fullscreen goes with play and with watching, takes no value, and a
// misspelt one is named back like any unknown argument.
const FullScreenCase kFullScreenCases[] = {
    {{}, CommandLine::Action::Play, false},
    {{"--fullscreen"}, CommandLine::Action::Play, true},
    {{"--fullscreen", "--fullscreen"}, CommandLine::Action::Play, true},
    {{"--record", "games", "--fullscreen"}, CommandLine::Action::Play, true},
    {{"--fullscreen", "--replay", "a.zlmr"}, CommandLine::Action::Watch, true},
    {{"--fullscreen=yes"}, CommandLine::Action::BadArgument, false},
    {{"--full-screen"}, CommandLine::Action::BadArgument, false},
};

TEST(FullScreenOption, StartsTheWindowInFullScreen) {
    for (const FullScreenCase& c : kFullScreenCases) {
        // The parser takes what main would get, so the program's name has to be at index 0 and is
        // counted in the size.
        std::vector<const char*> argv{"zelmur"};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        const CommandLine line = parseCommandLine(static_cast<int>(argv.size()), argv.data());
        // Names the failing row by its last argument. The first row has none, and back() on an
        // empty vector is undefined.
        SCOPED_TRACE(c.arguments.empty() ? "(none)" : c.arguments.back());
        EXPECT_EQ(line.action, c.action);
        EXPECT_EQ(line.fullScreen, c.fullScreen);
    }
}

TEST(FullScreenOption, HelpNamesTheOptionAndItsKey) {
    const std::string usage = usageText("/usr/share/games/zelmur");
    EXPECT_NE(usage.find("--fullscreen"), std::string::npos);
    EXPECT_NE(usage.find("F11"), std::string::npos);
}

}  // namespace
