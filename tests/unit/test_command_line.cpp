/*
 * Checks how the desktop program reads its arguments and words its answers. Argument lists go
 * through parse() into parseCommandLine, and the resulting CommandLine is either compared field by
 * field or handed to badArgumentText, so one set of tables covers the decision and another the
 * wording. The version, usage and start failure functions return strings, which the tests check
 * for their parts and their layout.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/desktop/command_line.h"
#include "platform/desktop/start_failure.h"

namespace {

using Action = CommandLine::Action;
using Mistake = CommandLine::Mistake;

// Puts a program name in front, because parseCommandLine takes a count and an array in the manner
// of main, where the first entry is not an option. The vector is taken by value, so the insertion
// leaves the test case's own list alone. The array of pointers ends with this call, but the
// strings in the tables are literals and outlive it.
CommandLine parse(std::vector<const char*> arguments) {
    arguments.insert(arguments.begin(), "zelmur");
    return parseCommandLine(static_cast<int>(arguments.size()), arguments.data());
}

// One command line and the full result expected from it. Each field is compared in every case, so
// a case also proves that the fields it leaves empty stay empty.
struct ParseCase {
    std::vector<const char*> arguments;
    Action action;
    Mistake mistake;
    const char* badArgument;
    const char* recordFolder;
    const char* replayFile;
};

// This and the next three helpers fill in the fields that an outcome leaves empty. A case that
// mixes outcomes, such as help asked for along with a replay file, is written out as a whole
// ParseCase instead.
ParseCase plays(std::vector<const char*> arguments, const char* recordFolder = "") {
    return {std::move(arguments), Action::Play, Mistake::None, "", recordFolder, ""};
}
ParseCase watches(std::vector<const char*> arguments, const char* replayFile) {
    return {std::move(arguments), Action::Watch, Mistake::None, "", "", replayFile};
}
ParseCase answers(std::vector<const char*> arguments, Action action) {
    return {std::move(arguments), action, Mistake::None, "", "", ""};
}
// Folder and file are expected to be empty after any mistake, even when a good value was read
// first: "--record a --replay b" reports --record and keeps neither a nor b. The option is named
// without its value, so "--record=" is reported as "--record", whereas an unknown argument is
// named in full.
ParseCase refuses(std::vector<const char*> arguments, Mistake mistake, const char* badArgument) {
    return {std::move(arguments), Action::BadArgument, mistake, badArgument, "", ""};
}

class CommandLineParse : public ::testing::TestWithParam<ParseCase> {};

// The record and replay table also fixes which mistake is reported. "--replay b --record" lacks a
// value, and that comes before the clash between the two options. The clash names --record in
// either order. A value in the equals form is split at the first sign, so "--replay=a=b.zlmr"
// means the file a=b.zlmr.
TEST_P(CommandLineParse, ChoosesTheAction) {
    const ParseCase& c = GetParam();
    const CommandLine line = parse(c.arguments);
    EXPECT_EQ(line.action, c.action);
    EXPECT_EQ(line.mistake, c.mistake);
    EXPECT_EQ(line.badArgument, c.badArgument);
    EXPECT_EQ(line.recordFolder, c.recordFolder);
    EXPECT_EQ(line.replayFile, c.replayFile);
}

// Help beats version whatever their order. Names must match exactly, in case and in length, and an
// empty argument is a mistake like any other, reported with an empty name.
INSTANTIATE_TEST_SUITE_P(
    Arguments, CommandLineParse,
    ::testing::Values(
        plays({}), answers({"--help"}, Action::Help), answers({"--version"}, Action::Version),
        answers({"--version", "--help"}, Action::Help),
        refuses({"--bogus"}, Mistake::Unknown, "--bogus"),
        // A mistake anywhere wins over a good option, and the first one is named.
        refuses({"--help", "-x", "-y"}, Mistake::Unknown, "-x"),
        refuses({"-h"}, Mistake::Unknown, "-h"), refuses({"--HELP"}, Mistake::Unknown, "--HELP"),
        refuses({"--help=all"}, Mistake::Unknown, "--help=all"),
        refuses({""}, Mistake::Unknown, ""), refuses({"level 3"}, Mistake::Unknown, "level 3")));

// The folder and the file come after their option, as the next argument or
// after an equals sign; the next argument is the value whatever it looks like.
INSTANTIATE_TEST_SUITE_P(
    RecordAndReplay, CommandLineParse,
    ::testing::Values(
        plays({"--record", "games"}, "games"), plays({"--record=games"}, "games"),
        plays({"--record", "--help"}, "--help"), plays({"--record", "my games/"}, "my games/"),
        watches({"--replay", "a.zlmr"}, "a.zlmr"), watches({"--replay=a=b.zlmr"}, "a=b.zlmr"),
        watches({"--replay", "-"}, "-"),
        // --help and --version answer whatever else was asked.
        ParseCase{{"--replay", "a.zlmr", "--help"}, Action::Help, Mistake::None, "", "", "a.zlmr"},
        ParseCase{
            {"--version", "--record", "games"}, Action::Version, Mistake::None, "", "games", ""},
        refuses({"--record"}, Mistake::MissingValue, "--record"),
        refuses({"--replay"}, Mistake::MissingValue, "--replay"),
        refuses({"--record="}, Mistake::MissingValue, "--record"),
        refuses({"--record", ""}, Mistake::MissingValue, "--record"),
        refuses({"--record", "a", "--record", "b"}, Mistake::Repeated, "--record"),
        refuses({"--replay", "a", "--replay=b"}, Mistake::Repeated, "--replay"),
        refuses({"--record", "a", "--replay", "b"}, Mistake::RecordWhileWatching, "--record"),
        refuses({"--replay", "b", "--record=a"}, Mistake::RecordWhileWatching, "--record"),
        refuses({"--recorder", "a"}, Mistake::Unknown, "--recorder"),
        refuses({"--replay", "b", "--record"}, Mistake::MissingValue, "--record")));

TEST(CommandLineText, VersionIsTheProgramNameAndThreeNumbers) {
    const std::string text = versionText();
    const std::string prefix = "zelmur ";
    // These two checks must stop the test: back() needs a text that is not empty, and the length
    // below would wrap round if the final newline were absent.
    ASSERT_EQ(text.compare(0, prefix.size(), prefix), 0) << text;
    ASSERT_EQ(text.back(), '\n');
    // Cuts off the prefix and the newline: "zelmur 1.2.3\n" has 13 characters, and 13 - 7 - 1
    // leaves the 5 of "1.2.3".
    const std::string version = text.substr(prefix.size(), text.size() - prefix.size() - 1);
    int dots = 0;
    for (const char c : version) {
        if (c == '.') ++dots;
        EXPECT_TRUE(c == '.' || (c >= '0' && c <= '9')) << text;
    }
    EXPECT_EQ(dots, 2) << text;
}

// The first line is given without its newline; the test adds that and the pointer to the help,
// then compares the whole text, so nothing may follow.
struct MistakeCase {
    std::vector<const char*> arguments;
    const char* firstLine;
};

class BadArgumentText : public ::testing::TestWithParam<MistakeCase> {};

// Each mistake is named in a line, then the player is pointed to the help.
TEST_P(BadArgumentText, NamesTheMistakeAndPointsToHelp) {
    EXPECT_EQ(badArgumentText(parse(GetParam().arguments)),
              std::string(GetParam().firstLine) + "\nTry 'zelmur --help'.\n");
}

// Giving the same file twice is still a repetition, and an empty value after the equals sign reads
// the same as no value.
INSTANTIATE_TEST_SUITE_P(
    Mistakes, BadArgumentText,
    ::testing::Values(
        MistakeCase{{"--bogus"}, "zelmur: unknown argument '--bogus'"},
        MistakeCase{{"--record"}, "zelmur: --record needs a folder"},
        MistakeCase{{"--replay="}, "zelmur: --replay needs a file"},
        MistakeCase{{"--replay", "a", "--replay", "a"}, "zelmur: --replay is given twice"},
        MistakeCase{
            {"--replay", "a", "--record", "b"},
            "zelmur: --record and --replay cannot go together (watching records nothing)"}));

TEST(CommandLineText, UsageNamesControlsSoundsAndExitStatuses) {
    const std::string usage = usageText("/opt/games/share/games/zelmur");
    // Looks for fragments so that the rest of the text can be reworded freely. The spaces after P
    // and M tie the match to the key column rather than to a capital letter inside a word, and the
    // newline in one fragment fixes where that line breaks.
    for (const char* part : {"Usage: zelmur [--record DIR | --replay FILE | --help | --version]",
                             "Space",
                             "Left / Right",
                             "wheel",
                             "drag",
                             "P  ",
                             "M  ",
                             "Escape",
                             "left stick or d-pad",
                             "A or Start",
                             "--record DIR",
                             "--replay FILE",
                             "F plays four times as fast",
                             "--help",
                             "--version",
                             "shot.ogg, get.ogg and music.ogg",
                             "/opt/games/share/games/zelmur",
                             "0 when the player quits",
                             "1 when",
                             "does not\nplay as it was recorded",
                             "2 for an argument"}) {
        EXPECT_NE(usage.find(part), std::string::npos) << "missing: " << part;
    }
    // A program that cannot find itself still says where sounds come from.
    EXPECT_NE(usageText("").find("or else from the data folder installed with the game"),
              std::string::npos);
}

// The folder is part of the text, so its length counts towards the limit. getline drops the
// newline, which leaves just the visible characters to count.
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
    // Without this stop, adding 1 to npos would wrap to 0 and the second search would start again
    // at the beginning.
    ASSERT_NE(firstEnd, std::string::npos);
    EXPECT_EQ(text.substr(0, firstEnd), GetParam().firstLine);
    const std::size_t secondEnd = text.find('\n', firstEnd + 1);
    ASSERT_NE(secondEnd, std::string::npos);
    EXPECT_GT(secondEnd, firstEnd + 1) << "an empty second line";
    // The second newline must be the last character: in "ab\ncd\n" the newlines stand at 2 and 5,
    // and the size is 6.
    EXPECT_EQ(secondEnd + 1, text.size()) << "more than two lines: " << text;
}

// The display name is quoted in the three cases where a display was named; the two that report
// DISPLAY as not set leave it out.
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

// The table above runs under the name Failures/StartFailureText, so this plain test does not mix
// two fixture classes in one suite, which GoogleTest forbids.
TEST(StartFailureText, NothingToSayWithoutAFailure) {
    EXPECT_EQ(startFailureText(StartFailure::None, ":0"), "");
}

}  // namespace
