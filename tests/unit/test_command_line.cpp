#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/desktop/command_line.h"
#include "platform/desktop/start_failure.h"

namespace {

using Action = CommandLine::Action;

CommandLine parse(std::vector<const char*> arguments) {
    arguments.insert(arguments.begin(), "zelmur");
    return parseCommandLine(static_cast<int>(arguments.size()), arguments.data());
}

struct ParseCase {
    std::vector<const char*> arguments;
    Action action;
    const char* badArgument;
};

class CommandLineParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(CommandLineParse, ChoosesTheAction) {
    const ParseCase& c = GetParam();
    const CommandLine line = parse(c.arguments);
    EXPECT_EQ(line.action, c.action);
    EXPECT_EQ(line.badArgument, c.badArgument);
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, CommandLineParse,
    ::testing::Values(ParseCase{{}, Action::Play, ""}, ParseCase{{"--help"}, Action::Help, ""},
                      ParseCase{{"--version"}, Action::Version, ""},
                      ParseCase{{"--version", "--help"}, Action::Help, ""},
                      ParseCase{{"--bogus"}, Action::BadArgument, "--bogus"},
                      // A mistake anywhere wins over a good option, and the first one is named.
                      ParseCase{{"--help", "-x", "-y"}, Action::BadArgument, "-x"},
                      ParseCase{{"-h"}, Action::BadArgument, "-h"},
                      ParseCase{{"--HELP"}, Action::BadArgument, "--HELP"},
                      ParseCase{{"--help=all"}, Action::BadArgument, "--help=all"},
                      ParseCase{{""}, Action::BadArgument, ""},
                      ParseCase{{"level 3"}, Action::BadArgument, "level 3"}));

TEST(CommandLineText, VersionIsTheProgramNameAndThreeNumbers) {
    const std::string text = versionText();
    const std::string prefix = "zelmur ";
    ASSERT_EQ(text.compare(0, prefix.size(), prefix), 0) << text;
    ASSERT_EQ(text.back(), '\n');
    const std::string version = text.substr(prefix.size(), text.size() - prefix.size() - 1);
    int dots = 0;
    for (const char c : version) {
        if (c == '.') ++dots;
        EXPECT_TRUE(c == '.' || (c >= '0' && c <= '9')) << text;
    }
    EXPECT_EQ(dots, 2) << text;
}

TEST(CommandLineText, BadArgumentNamesItAndPointsToHelp) {
    EXPECT_EQ(badArgumentText("--bogus"),
              "zelmur: unknown argument '--bogus'\nTry 'zelmur --help'.\n");
}

TEST(CommandLineText, UsageNamesControlsSoundsAndExitStatuses) {
    const std::string usage = usageText("/opt/games/share/games/zelmur");
    for (const char* part : {"Usage: zelmur [--help | --version]", "Space", "Left / Right", "wheel",
                             "drag", "P  ", "M  ", "Escape", "left stick or d-pad", "A or Start",
                             "--help", "--version", "shot.ogg, get.ogg and music.ogg",
                             "/opt/games/share/games/zelmur",
                             "0 when the player quits", "1 when", "2 for an argument"}) {
        EXPECT_NE(usage.find(part), std::string::npos) << "missing: " << part;
    }
    // A program that cannot find itself still says where sounds come from.
    EXPECT_NE(usageText("").find("or else from the data folder installed with the game"),
              std::string::npos);
}

TEST(CommandLineText, UsageFitsAnEightyColumnTerminal) {
    std::istringstream lines(usageText("/usr/share/games/zelmur"));
    std::string line;
    while (std::getline(lines, line)) EXPECT_LE(line.size(), 80u) << line;
}

struct FailureCase {
    StartFailure failure;
    const char* firstLine;
};

class StartFailureText : public ::testing::TestWithParam<FailureCase> {};

// Each failure says, in two lines, what is missing and what to do.
TEST_P(StartFailureText, SaysWhatIsMissingAndWhatToDo) {
    const std::string text = startFailureText(GetParam().failure, ":9");
    const std::size_t firstEnd = text.find('\n');
    ASSERT_NE(firstEnd, std::string::npos);
    EXPECT_EQ(text.substr(0, firstEnd), GetParam().firstLine);
    const std::size_t secondEnd = text.find('\n', firstEnd + 1);
    ASSERT_NE(secondEnd, std::string::npos);
    EXPECT_GT(secondEnd, firstEnd + 1) << "an empty second line";
    EXPECT_EQ(secondEnd + 1, text.size()) << "more than two lines: " << text;
}

INSTANTIATE_TEST_SUITE_P(
    Failures, StartFailureText,
    ::testing::Values(
        FailureCase{
            StartFailure::NoDisplay,
            "zelmur: there is no display to open the game's window on (DISPLAY is not set)."},
        FailureCase{StartFailure::WaylandWithoutX,
                    "zelmur: this Wayland session offers no X display (DISPLAY is not set)."},
        FailureCase{StartFailure::DisplayRefused, "zelmur: cannot open the X display \":9\"."},
        FailureCase{StartFailure::NoOpenGl,
                    "zelmur: the X display \":9\" offers no OpenGL (its X server has no GLX)."},
        FailureCase{StartFailure::WindowFailed,
                    "zelmur: could not open a window with OpenGL on the X display \":9\"."}));

TEST(StartFailureText, NothingToSayWithoutAFailure) {
    EXPECT_EQ(startFailureText(StartFailure::None, ":0"), "");
}

}  // namespace
