/*
 * Takes recorded games to disk and back, and checks that the bytes survive and that failures come
 * back as exact text. recordedGame plays a game in memory; ReplayFolder writes it directly or from
 * inside a ReplayWriter, and readReplayFile or loadReplayToWatch reads it again. The bytes from
 * writeReplay are the measure that files and replays are compared by. The tests open a
 * ReplayFolder before they write through it or move it into a writer. The fixture's temporary
 * folder is the state they share with the code under test, and namesIn lists hidden files too, so
 * a leftover temporary file fails a test.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "core/game.h"
#include "core/replay_format.h"
#include "core/replay_recorder.h"
#include "platform/desktop/replay_files.h"
#include "platform/desktop/replay_to_watch.h"
#include "platform/desktop/replay_writer.h"
#include "view/frame.h"

namespace {

namespace fs = std::filesystem;

// A short game as the desktop records it: the title, Space, a few moves, quit.
Replay recordedGame(std::uint32_t seed) {
    Game game;
    ReplayRecorder recorder;
    // The game is launched through the recorder, which gets the seed together with the game, so
    // this has to come before the first frame is stepped.
    recorder.launch(game, seed);
    DisplayList picture;
    for (int frame = 0; frame < 60; ++frame) {
        // Keys are pressed ahead of beforeRules and update, so that they belong to the frame being
        // recorded. Space at frame 5 has to precede the moves at 20, 21 and 40, since a replay
        // that steers on the title is refused when it is played.
        if (frame == 5) game.pressSpace();
        if (frame == 20 || frame == 21) game.pressRight();
        if (frame == 40) game.pressLeft();
        recorder.beforeRules(game);
        const FrameEvents events = game.update();
        static_cast<void>(recorder.afterRules(game, events));
        // The picture is thrown away, but composing it is part of the frame: it is given the
        // game's own random numbers, and any it draws would shift the ones that the following
        // frames get.
        composeFrame(game, game.random, 800, 600, picture);
        game.finishFrame();
    }
    return recorder.quit(game);
}

// A file that cannot be opened gives an empty vector rather than an error, so a comparison with a
// replay's bytes fails on a missing file without a separate check.
std::vector<std::uint8_t> fileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Opening for output empties a file that is already there, so writing to the same path twice
// leaves just the second content. The stream is flushed and closed on return, and the file can be
// read at once.
void writeBytes(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    // A directory is iterated in no promised order; sorting lets the tests compare against a fixed
    // list. The order is by byte, so a dot at the front comes before letters.
    std::sort(names.begin(), names.end());
    return names;
}

// 2026-12-19 11:42:33 in local time, whatever the zone.
std::time_t localNoonish() {
    std::tm when{};
    when.tm_year = 2026 - 1900;
    when.tm_mon = 11;
    when.tm_mday = 19;
    when.tm_hour = 11;
    when.tm_min = 42;
    when.tm_sec = 33;
    // With -1, mktime works out for itself whether summer time applies on that day. A fixed 0 or 1
    // could move the hour by one in some zones, and the expected 114233 would no longer match.
    when.tm_isdst = -1;
    return std::mktime(&when);
}

// A folder of its own for each test, removed after it.
class ReplayFiles : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "zelmur-replay-files.XXXXXX").string();
        // mkdtemp replaces the six X in place, which is why pattern is a writable string, and
        // folder takes its value only after the call has succeeded.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
    }
    void TearDown() override {
        std::error_code ignored;
        // Owner rights come back before the removal, because a folder without write permission
        // cannot be emptied. Both calls report into ignored instead of throwing, so a failed
        // clean-up does not change the outcome of the test.
        fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(folder, ignored);
    }
    // Returns the outcome as well as recording a failure, so that a caller can stop with
    // ASSERT_TRUE or go on with EXPECT_TRUE; an ASSERT in here would not compile, as it needs a
    // function that returns void.
    [[nodiscard]] bool readBack(const fs::path& path, Replay& replay) const {
        std::string error;
        const bool read = readReplayFile(path.string(), replay, error);
        EXPECT_TRUE(read) << path << ": " << error;
        return read;
    }

    fs::path folder;
};

// Dates stand here as people write them, with the full year and months from 1 to 12. The score has
// all 32 bits unsigned: the largest case, 4294967295, would come out as -1 if it passed through a
// signed int.
struct NameCase {
    int year, month, day, hour, minute, second;
    std::uint32_t score;
    const char* name;
};

class ReplayFileName : public ::testing::TestWithParam<NameCase> {};

// Sorted by name, a folder's games are sorted by when they ended.
TEST_P(ReplayFileName, NamesTheEndAndTheScore) {
    const NameCase& c = GetParam();
    std::tm when{};
    // tm counts years from 1900 and months from 0, so 2027-01-02 goes in as 127, 0 and 2, and the
    // name has to turn that back into 2027-01-02.
    when.tm_year = c.year - 1900;
    when.tm_mon = c.month - 1;
    when.tm_mday = c.day;
    when.tm_hour = c.hour;
    when.tm_min = c.minute;
    when.tm_sec = c.second;
    EXPECT_EQ(replayFileName(when, c.score), c.name);
}

// The second case is there for the zeros: 3:04:05 must become 030405, or names would not sort by
// time. The score is not padded.
INSTANTIATE_TEST_SUITE_P(
    Names, ReplayFileName,
    ::testing::Values(NameCase{2026, 12, 19, 11, 42, 33, 1234, "zelmur-2026-12-19-114233-score-1234.zlmr"},
                      NameCase{2027, 1, 2, 3, 4, 5, 0, "zelmur-2027-01-02-030405-score-0.zlmr"},
                      NameCase{2026, 12, 31, 23, 59, 59, 4294967295u,
                               "zelmur-2026-12-31-235959-score-4294967295.zlmr"}));

TEST_F(ReplayFiles, AGameIsKeptWholeUnderItsNameAndNothingElseIsLeft) {
    const Replay game = recordedGame(7);
    ReplayFolder replays;
    std::string error;
    ASSERT_TRUE(replays.open(folder.string(), error)) << error;
    ASSERT_TRUE(replays.write(game, localNoonish(), error)) << error;

    const std::string name = "zelmur-2026-12-19-114233-score-" + std::to_string(game.finalScore) + ".zlmr";
    EXPECT_EQ(namesIn(folder), std::vector<std::string>{name});
    EXPECT_EQ(replays.lastWritten(), (folder / name).string());
    EXPECT_EQ(fileBytes(folder / name), writeReplay(game));
}

// Two games that end in the same second with the same score, and a file of
// that name that is not the game's, all keep their bytes.
TEST_F(ReplayFiles, ANameTakenIsNeverOverwritten) {
    const Replay first = recordedGame(7);
    Replay second = recordedGame(8);
    // The score is part of the name, so making it equal forces the clash. The seeds still differ,
    // and with them the bytes, which shows below whose game is in which file.
    second.finalScore = first.finalScore;
    const std::string base = "zelmur-2026-12-19-114233-score-" + std::to_string(first.finalScore);
    // Takes the third name in advance with bytes that are no replay. The first write gets the
    // plain name, the second gets -2, and the third has to step over -3 and land on -4.
    writeBytes(folder / (base + "-3.zlmr"), {1, 2, 3});

    ReplayFolder replays;
    std::string error;
    ASSERT_TRUE(replays.open(folder.string(), error)) << error;
    ASSERT_TRUE(replays.write(first, localNoonish(), error)) << error;
    ASSERT_TRUE(replays.write(second, localNoonish(), error)) << error;
    ASSERT_TRUE(replays.write(first, localNoonish(), error)) << error;

    // The plain name comes last in this list because the hyphen of -2 sorts before the dot of
    // .zlmr.
    EXPECT_EQ(namesIn(folder), (std::vector<std::string>{base + "-2.zlmr", base + "-3.zlmr",
                                                         base + "-4.zlmr", base + ".zlmr"}));
    EXPECT_EQ(fileBytes(folder / (base + ".zlmr")), writeReplay(first));
    EXPECT_EQ(fileBytes(folder / (base + "-2.zlmr")), writeReplay(second));
    EXPECT_EQ(fileBytes(folder / (base + "-3.zlmr")), (std::vector<std::uint8_t>{1, 2, 3}));
    EXPECT_EQ(fileBytes(folder / (base + "-4.zlmr")), writeReplay(first));
}

// Whenever the game could be killed, a file under a game's name is whole:
// until the last step only the temporary file exists.
TEST_F(ReplayFiles, AtEveryStepOfAWriteTheNamedFileIsWholeOrAbsent) {
    const Replay game = recordedGame(7);
    const fs::path named =
        folder / ("zelmur-2026-12-19-114233-score-" + std::to_string(game.finalScore) + ".zlmr");
    ReplayFolder replays;
    std::string error;
    ASSERT_TRUE(replays.open(folder.string(), error)) << error;
    std::vector<WriteStep> steps;
    // The callback runs inside write, at the end of a step, and looks at the folder as a killed
    // game would leave it at that moment. An ASSERT that fails in here leaves the callback only;
    // the write goes on.
    replays.watchSteps([&](WriteStep step) {
        steps.push_back(step);
        const std::vector<std::string> names = namesIn(folder);
        // One file at each step, the last included: by the time Named is reported the temporary
        // name must be gone and the final one present.
        ASSERT_EQ(names.size(), 1u);
        if (step == WriteStep::Named) {
            EXPECT_EQ(fileBytes(named), writeReplay(game));
        } else {
            EXPECT_FALSE(fs::exists(named));
            // rfind with position 0 can match at the very start only, so this tests for a prefix.
            // The leading dot keeps the unfinished file from looking like a game.
            EXPECT_EQ(names[0].rfind(".zelmur-", 0), 0u) << names[0];
        }
    });
    ASSERT_TRUE(replays.write(game, localNoonish(), error)) << error;
    EXPECT_EQ(steps, (std::vector<WriteStep>{WriteStep::Opened, WriteStep::Written,
                                             WriteStep::Synced, WriteStep::Named}));
}

TEST_F(ReplayFiles, AFolderThatCannotBeWrittenIntoIsRefusedWithTheReason) {
    writeBytes(folder / "a-file", {1});
    const fs::path locked = folder / "locked";
    fs::create_directory(locked);
    // Read and execute without write: the folder can be listed and entered, but no file can be
    // created in it, which a check for mere existence would not notice.
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
    struct Case {
        fs::path path;
        const char* reason;
    };
    // Three of the reasons are the system's own error texts; the one for a plain file is the
    // game's. A path below a-file fails while it is being resolved, hence the different wording
    // for the last two of the file cases.
    for (const Case& c : {Case{folder / "missing", "No such file or directory"},
                          Case{folder / "a-file", "it is not a folder"},
                          Case{folder / "a-file" / "below", "Not a directory"},
                          Case{locked, "Permission denied"}}) {
        // Root writes into any folder of a local disk.
        if (c.path == locked && access(locked.c_str(), W_OK) == 0) continue;
        ReplayFolder replays;
        std::string error;
        EXPECT_FALSE(replays.open(c.path.string(), error)) << c.path;
        EXPECT_EQ(error, c.reason) << c.path;
    }
    // Opening leaves nothing behind.
    EXPECT_EQ(namesIn(folder), (std::vector<std::string>{"a-file", "locked"}));
}

// Only the temporary files that a game killed while writing left long ago go.
TEST_F(ReplayFiles, OpeningRemovesStaleTemporaryFilesOnly) {
    // The file has to be written before its times are set, since writing would bring them back to
    // now. The two entries of times are last access and last modification, and both are set to the
    // same past second.
    const auto aged = [&](const char* name, int seconds) {
        writeBytes(folder / name, {9});
        const std::time_t then = std::time(nullptr) - seconds;
        const timespec times[2] = {{then, 0}, {then, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, (folder / name).c_str(), times, 0), 0);
    };
    // One file meets both conditions, the name and the age: two hours old, starting with .zelmur-
    // and ending in .part. Each of the others misses at least one, by being a minute old, by
    // lacking the prefix or by another ending.
    aged(".zelmur-41-0.part", 2 * 60 * 60);
    aged(".zelmur-42-0.part", 60);
    aged("notes.part", 2 * 60 * 60);
    aged(".zelmur-43-0.txt", 2 * 60 * 60);
    aged("zelmur-2026-12-19-114233-score-0.zlmr", 2 * 60 * 60);
    ReplayFolder replays;
    std::string error;
    ASSERT_TRUE(replays.open(folder.string(), error)) << error;
    EXPECT_EQ(namesIn(folder),
              (std::vector<std::string>{".zelmur-42-0.part", ".zelmur-43-0.txt", "notes.part",
                                        "zelmur-2026-12-19-114233-score-0.zlmr"}));
}

TEST_F(ReplayFiles, AWriteThatFailsSaysWhyAndLeavesNothing) {
    const fs::path games = folder / "games";
    fs::create_directory(games);
    ReplayFolder replays;
    std::string error;
    ASSERT_TRUE(replays.open(games.string(), error)) << error;
    // The folder goes away after a successful open, so the failure has to be found by write itself
    // and cannot rest on what open saw.
    fs::remove(games);
    EXPECT_FALSE(replays.write(recordedGame(7), localNoonish(), error));
    EXPECT_EQ(error, "No such file or directory");
    // An empty parent also shows that the failed write did not create the folder again.
    EXPECT_TRUE(namesIn(folder).empty());
}

TEST_F(ReplayFiles, TheWriterKeepsEveryGameHandedOverAndNamesThoseItCouldNot) {
    std::string error;
    {
        ReplayFolder replays;
        ASSERT_TRUE(replays.open(folder.string(), error)) << error;
        // The opened folder moves into the writer, and from here on replays is not used again in
        // this block.
        ReplayWriter writer(std::move(replays));
        for (std::uint32_t seed = 1; seed <= 3; ++seed) writer.keep(recordedGame(seed), localNoonish());
        // finish returns one message for each game that could not be kept, so an empty list means
        // success. It is called before the files are counted.
        EXPECT_TRUE(writer.finish().empty());
    }
    ASSERT_EQ(namesIn(folder).size(), 3u);
    for (const std::string& name : namesIn(folder)) {
        Replay replay;
        EXPECT_TRUE(readBack(folder / name, replay));
    }

    const fs::path gone = folder / "gone";
    fs::create_directory(gone);
    ReplayFolder replays;
    ASSERT_TRUE(replays.open(gone.string(), error)) << error;
    ReplayWriter writer(std::move(replays));
    // Removed after the open but before the game is handed over, so that keep takes the game and
    // the failure turns up in what finish returns.
    fs::remove(gone);
    Replay lost = recordedGame(4);
    lost.finalScore = 120;
    writer.keep(lost, localNoonish());
    EXPECT_EQ(writer.finish(),
              std::vector<std::string>{"could not keep a game of score 120 in " + gone.string() +
                                       ": No such file or directory"});
}

TEST_F(ReplayFiles, AReplayFileReadsBackAsTheGameThatWasKept) {
    const Replay game = recordedGame(11);
    writeBytes(folder / "game.zlmr", writeReplay(game));
    Replay replay;
    ASSERT_TRUE(readBack(folder / "game.zlmr", replay));
    EXPECT_EQ(writeReplay(replay), writeReplay(game));
}

// What is not a replay is refused with a reason, however it is fed: a
// device that never ends is read no further than the largest replay, a
// pipe that gives nothing is given up after a while.
TEST_F(ReplayFiles, WhatIsNoReplayIsRefusedWithTheReason) {
    writeBytes(folder / "empty", {});
    writeBytes(folder / "text", {'h', 'e', 'l', 'l', 'o'});
    {
        std::vector<std::uint8_t> longer = writeReplay(recordedGame(3));
        // A single byte too many is enough: the replay before it is complete and correct, so this
        // tests the end of the file and nothing else.
        longer.push_back(0);
        writeBytes(folder / "longer", longer);
    }
    {
        // Sparse: as large as it says, without the disk.
        std::ofstream(folder / "huge").close();
        // One byte over the limit is the smallest size that must be refused. The file is created
        // first because resize_file works on an existing one.
        fs::resize_file(folder / "huge", kLargestReplayBytes + 1);
    }
    // Nothing ever opens this pipe for writing, so a reader that waited without a limit would hang
    // the test. The 200 ms given below are what the expected text calls 0.2 s.
    ASSERT_EQ(mkfifo((folder / "silent-pipe").c_str(), 0600), 0);
    const std::string tooLarge =
        "it is larger than any replay (" + std::to_string(kLargestReplayBytes) + " bytes at most)";
    struct Case {
        fs::path path;
        std::string reason;
    };
    for (const Case& c : {Case{folder / "missing", "No such file or directory"},
                          Case{folder, "it is a folder"},
                          Case{folder / "empty", "the replay is empty"},
                          Case{folder / "text", "this is not a zelmur replay"},
                          Case{folder / "longer", "the replay goes on past its end"},
                          Case{folder / "huge", tooLarge}, Case{"/dev/zero", tooLarge},
                          Case{folder / "silent-pipe", "it did not come to its end within 0.2 s"}}) {
        Replay replay;
        std::string error;
        EXPECT_FALSE(readReplayFile(c.path.string(), replay, error, std::chrono::milliseconds(200)))
            << c.path;
        EXPECT_EQ(error, c.reason) << c.path;
    }
}

// A pipe whose writer comes after the game has begun to read it.
TEST_F(ReplayFiles, AReplayFromAPipeIsReadOnceItsWriterHasWritten) {
    const fs::path pipe = folder / "pipe";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const std::vector<std::uint8_t> bytes = writeReplay(recordedGame(5));
    std::thread writer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        // Without blocking, so that a reader that gave up fails the test
        // rather than leaving the writer waiting for another.
        const int fd = open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
        ASSERT_GE(fd, 0) << "no one reads the pipe";
        // Clears O_NONBLOCK again, because a non-blocking write to a full pipe can take part of
        // the bytes; a blocking one waits until all of them are in.
        ASSERT_EQ(fcntl(fd, F_SETFL, 0), 0);
        // In two parts, as a slow writer would give it.
        ASSERT_EQ(write(fd, bytes.data(), 10), 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const auto rest = static_cast<ssize_t>(bytes.size() - 10);
        ASSERT_EQ(write(fd, bytes.data() + 10, bytes.size() - 10), rest);
        // Closing the only writing end gives the reader its end of file; without that it would
        // wait on until its time ran out.
        close(fd);
    });
    Replay replay;
    std::string error;
    const bool read = readReplayFile(pipe.string(), replay, error, std::chrono::seconds(30));
    // Joined before any ASSERT can leave the function, since destroying a thread that is still
    // joinable ends the whole program.
    writer.join();
    ASSERT_TRUE(read) << error;
    EXPECT_EQ(writeReplay(replay), bytes);
}

// damage changes the replay before it is written, or is null to leave it as recorded. It is a
// plain function pointer, so the lambdas given for it cannot capture anything.
struct WatchCase {
    const char* what;
    void (*damage)(Replay&);
    int status;
    const char* reason;
};

// WithParamInterface adds just the parameter. TestWithParam would bring in a second
// ::testing::Test base beside the one from ReplayFiles.
class ReplayToWatch : public ReplayFiles, public ::testing::WithParamInterface<WatchCase> {};

// A replay that reads but does not play as it was recorded is refused
// before any window, with status 1; one that does not read, with 2.
TEST_P(ReplayToWatch, OnlyAReplayThatReachesItsDigestIsShown) {
    const WatchCase& c = GetParam();
    Replay game = recordedGame(9);
    if (c.damage != nullptr) c.damage(game);
    const fs::path path = folder / "game.zlmr";
    writeBytes(path, writeReplay(game));
    // Replaces the whole file with two bytes, fewer than the four of the magic, so that reading
    // fails before there is a game to play.
    if (c.status == kNotAReplayStatus) writeBytes(path, {'Z', 'L'});
    Replay replay;
    std::string message;
    EXPECT_EQ(loadReplayToWatch(path.string(), replay, message), c.status) << c.what;
    if (c.status == 0) {
        EXPECT_EQ(message, "");
        EXPECT_EQ(writeReplay(replay), writeReplay(game));
    } else {
        // The full line is compared, with its closing newline and the path as it was given.
        EXPECT_EQ(message, "zelmur: cannot watch " + path.string() + ": " + c.reason + "\n");
    }
}

// The three damaged replays stay well formed, so they read without complaint, and it takes playing
// them to notice the change. That separates the two statuses.
INSTANTIATE_TEST_SUITE_P(
    Replays, ReplayToWatch,
    ::testing::Values(
        WatchCase{"as recorded", nullptr, 0, ""},
        WatchCase{"its digest changed", [](Replay& r) { r.digest ^= 1; }, kReplayDiffersStatus,
                  "the replay does not reach its own digest"},
        WatchCase{"its score raised", [](Replay& r) { r.finalScore += 10; }, kReplayDiffersStatus,
                  "the replay does not reach its own digest"},
        WatchCase{"another seed", [](Replay& r) { r.seed += 1; }, kReplayDiffersStatus,
                  "the replay does not reach its own digest"},
        WatchCase{"its first two bytes alone", nullptr, kNotAReplayStatus, "this is not a zelmur replay"}));

}  // namespace
