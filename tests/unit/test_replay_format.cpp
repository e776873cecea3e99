#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "core/replay.h"
#include "core/replay_format.h"
#include "core/replay_inputs.h"
#include "support/scripted_games.h"
#include "view/replay_check.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Games recorded once for the whole file: one quit in play on the keys after
// 280 frames of it, and one lost by a drag that gives up.
const Replay& quitInPlay() {
    // Built on first use and kept until the program ends, so the game is played once however many
    // tests ask. Callers get a const reference and have to copy it before they change anything.
    static const Replay replay = [] {
        Replay last;
        playScripted({7, Steering::Keys, 20, 1000000, 300, 0}, {},
                     [&](const Replay& ended) { last = ended; });
        return last;
    }();
    return replay;
}

const Replay& lostGame() {
    static const Replay replay = [] {
        std::vector<Replay> games;
        playScripted({11, Steering::Drag, 5, 90, 800, 0}, {},
                     [&](const Replay& ended) { games.push_back(ended); });
        // The script may hand over more than one ended game, so the first is the one wanted here.
        // front() needs at least one, which means that the script has to lose a game within its
        // frames.
        return games.front();
    }();
    return replay;
}

// Compares field by field with EXPECT, so that one run names all the fields that differ. A field
// added to Replay has to be added here too, or its loss would go unnoticed by this comparison.
void expectSameReplay(const Replay& read, const Replay& written, const std::string& what) {
    EXPECT_EQ(read.gameVersion.major, written.gameVersion.major) << what;
    EXPECT_EQ(read.gameVersion.minor, written.gameVersion.minor) << what;
    EXPECT_EQ(read.gameVersion.patch, written.gameVersion.patch) << what;
    EXPECT_EQ(read.seed, written.seed) << what;
    EXPECT_EQ(read.drawnBefore, written.drawnBefore) << what;
    EXPECT_EQ(read.start, written.start) << what;
    EXPECT_EQ(read.frameCount, written.frameCount) << what;
    EXPECT_EQ(read.inputs, written.inputs) << what;
    EXPECT_EQ(read.end, written.end) << what;
    EXPECT_EQ(read.finalScore, written.finalScore) << what;
    EXPECT_EQ(read.finalLevel, written.finalLevel) << what;
    EXPECT_EQ(read.digest, written.digest) << what;
}

// A replay holding every field at its largest: the longest game, of quiet
// frames, begun after the most numbers a day could have drawn.
Replay largestFields() {
    Replay replay;
    replay.gameVersion = {255, 255, 255};
    replay.seed = std::numeric_limits<std::uint32_t>::max();
    replay.drawnBefore = kMostDrawsBefore;
    replay.start = ReplayStart::AtGameOver;
    replay.frameCount = kMostReplayFrames;
    // A code n below the steering codes stands for n + 1 quiet frames, so kLongestWait - 1 is the
    // longest wait in one byte. The waits must add up to frameCount exactly, which needs
    // kMostReplayFrames to be a multiple of kLongestWait; otherwise the reader would refuse the
    // replay.
    replay.inputs.assign(kMostReplayFrames / replay_code::kLongestWait,
                         replay_code::kLongestWait - 1);
    replay.end = ReplayEnd::Quit;
    replay.finalScore = std::numeric_limits<std::int32_t>::max();
    replay.finalLevel = std::numeric_limits<std::int32_t>::max();
    replay.digest = std::numeric_limits<std::uint64_t>::max();
    return replay;
}

// The largest replay in bytes: a day of play with a move in every frame, to
// the highest lane a replay can name.
Replay aDayOfMoves() {
    Replay replay;
    replay.frameCount = kMostReplayFrames;
    // The start code takes no frame of its own but shares the one of the code after it, while a
    // move takes one frame.
    replay.inputs = {replay_code::kStart, replay_code::kSteer};
    const auto highest =
        static_cast<std::uint8_t>(replay_code::kSteer + replay_code::kMostLanes - 1);
    // One byte more than there are frames: the start, the move to lane 0 and kMostReplayFrames - 1
    // moves to the highest lane. The frames then add up to exactly kMostReplayFrames.
    replay.inputs.resize(kMostReplayFrames + 1, highest);
    return replay;
}

TEST(ReplayFormat, ReadsBackEveryFieldAsWritten) {
    const struct {
        const char* what;
        Replay replay;
    } cases[] = {
        {"a recorded game, quit", quitInPlay()},
        {"a recorded game, lost", lostGame()},
        {"every field at zero", Replay{}},
        {"every field at its largest", largestFields()},
        {"a day of moves", aDayOfMoves()},
    };
    for (const auto& c : cases) {
        const Bytes bytes = writeReplay(c.replay);
        // The reader refuses anything above kLargestReplayBytes, so the limit has to hold for the
        // longest game the format allows.
        EXPECT_LE(bytes.size(), kLargestReplayBytes) << c.what;
        Replay read;
        std::string error;
        ASSERT_TRUE(readReplay(bytes.data(), bytes.size(), read, error)) << c.what << ": " << error;
        expectSameReplay(read, c.replay, c.what);
        // One replay, one way to write it.
        EXPECT_EQ(writeReplay(read), bytes) << c.what;
    }
}

// The bytes of a replay field by field, each number given as the bytes that
// code it, so that a test can write what the game never would. As it stands:
// three quiet frames, quit.
struct RawReplay {
    std::string magic = "ZLMR";
    std::uint8_t format = kReplayFormatVersion;
    Bytes version = {1, 0, 0};
    Bytes seed = {7, 0, 0, 0};
    Bytes drawnBefore = {0};
    std::uint8_t start = 0;
    Bytes frames = {3};
    Bytes inputLength;  // empty: the input's own length
    Bytes inputs = {2};
    std::uint8_t end = 1;
    Bytes score = {0};
    Bytes level = {0};
    Bytes digest = Bytes(8, 0);
    Bytes trailing;
};

// Seven bits to a byte, lowest first, with the top bit set on all but the last. 1000 becomes 0xE8
// 0x07: the low seven bits are 104, or 0x68, with 0x80 added, and 1000 >> 7 is 7. Zero still takes
// one byte.
Bytes varint(std::uint64_t value) {
    Bytes out;
    for (; value >= 0x80; value >>= 7) out.push_back(static_cast<std::uint8_t>(value | 0x80));
    out.push_back(static_cast<std::uint8_t>(value));
    return out;
}

// The order of these calls is the order of the fields in the format. Nothing is checked here, so
// contradictions pass straight through to the reader.
Bytes bytesOf(const RawReplay& raw) {
    Bytes out(raw.magic.begin(), raw.magic.end());
    const auto add = [&](const Bytes& part) { out.insert(out.end(), part.begin(), part.end()); };
    out.push_back(raw.format);
    add(raw.version);
    add(raw.seed);
    add(raw.drawnBefore);
    out.push_back(raw.start);
    add(raw.frames);
    // The length follows the input unless a test sets it, so a case that changes the input alone
    // is not refused for a wrong length instead.
    add(raw.inputLength.empty() ? varint(raw.inputs.size()) : raw.inputLength);
    add(raw.inputs);
    out.push_back(raw.end);
    add(raw.score);
    add(raw.level);
    add(raw.digest);
    add(raw.trailing);
    return out;
}

// Why the bytes are not a replay, or "" where they read as one.
std::string whyNotAReplay(const Bytes& bytes) {
    Replay replay;
    std::string error;
    if (readReplay(bytes.data(), bytes.size(), replay, error)) return "";
    // A refusal without a reason gets a text of its own, or it could not be told from success,
    // which is the empty string.
    return error.empty() ? "(no reason given)" : error;
}

// The ground for the table below: since the unchanged bytes read, a refusal there comes from the
// one change its case makes.
TEST(ReplayFormat, TheRawReplayOfTheseTestsReads) { EXPECT_EQ(whyNotAReplay(bytesOf({})), ""); }

// Three cases write the count of frames badly. 0x83 0x00 is 3 in two bytes, refused so that a
// number has one spelling. In the ten-byte count the last byte, 2, would be shifted by 63 bits and
// drop out of 64, leaving the correct 3, so the reader has to notice the overflow. Twelve bytes of
// 0x80 never reach a last byte.
TEST(ReplayFormat, SaysInOneLineWhyBytesAreNotAReplay) {
    // Held in 64 bits so that mostInt + 1 is 2147483648, the first value too large, and does not
    // overflow.
    const std::uint64_t mostInt = std::numeric_limits<std::int32_t>::max();
    // The input cases count against the three frames of the default. 0x01 alone gives 2, too few;
    // 0x01 0x80 0x80 gives 2 + 1 + 1 = 4, too many. 0xC0 is the start and needs a frame after it,
    // so 0x01 0xC0 ends in the middle of one.
    const struct {
        const char* what;
        std::function<void(RawReplay&)> change;
        // Compared as a whole, so the order of the reader's checks matters: an input length beyond
        // the limit is reported as too large, though its bytes are missing as well.
        std::string reason;
    } cases[] = {
        {"another magic", [](RawReplay& r) { r.magic = "ZLMX"; }, "this is not a zelmur replay"},
        {"a future format", [](RawReplay& r) { r.format = 2; },
         "the replay is of format 2, which this game cannot read (it reads format 1)"},
        {"more numbers drawn before than a day could draw",
         [](RawReplay& r) { r.drawnBefore = varint(kMostDrawsBefore + 1); },
         "the replay's count of numbers drawn is larger than any game"},
        {"a start no game has", [](RawReplay& r) { r.start = 2; },
         "the replay begins in a way that no game begins"},
        {"more frames than a day",
         [](RawReplay& r) { r.frames = varint(kMostReplayFrames + 1); },
         "the replay's count of frames is larger than any game"},
        {"a count of frames whose top bits would wrap round to 3",
         [](RawReplay& r) { r.frames = {0x83, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 2}; },
         "the replay's count of frames is larger than any game"},
        {"a count of frames with no end",
         [](RawReplay& r) { r.frames = Bytes(12, 0x80); },
         "the replay's count of frames is larger than any game"},
        {"a count of frames written long",
         [](RawReplay& r) { r.frames = {0x83, 0x00}; },
         "the replay is damaged: its count of frames takes more bytes than it needs"},
        {"an input longer than a day",
         [](RawReplay& r) { r.inputLength = varint(kLargestReplayBytes + 1); },
         "the replay's input's length is larger than any game"},
        {"an input longer than the bytes left",
         [](RawReplay& r) { r.inputLength = varint(1000); },
         "the replay is cut short: its input is missing"},
        {"an end no game has", [](RawReplay& r) { r.end = 2; },
         "the replay ends in a way that no game ends"},
        {"a score past the largest", [=](RawReplay& r) { r.score = varint(mostInt + 1); },
         "the replay's final score is larger than any game"},
        {"a level past the largest", [=](RawReplay& r) { r.level = varint(mostInt + 1); },
         "the replay's final level is larger than any game"},
        {"a byte after the digest", [](RawReplay& r) { r.trailing = {0}; },
         "the replay goes on past its end"},
        {"an input code no replay uses", [](RawReplay& r) { r.inputs = {0xC1, 0x01}; },
         "the replay is damaged: the input holds a code that no replay uses"},
        {"a code no replay uses after a start",
         [](RawReplay& r) { r.inputs = {0xC0, 0xFF, 0x01}; },
         "the replay is damaged: the input holds a code that no replay uses"},
        {"a start twice in one frame", [](RawReplay& r) { r.inputs = {0xC0, 0xC0, 0x02}; },
         "the replay is damaged: the input starts play twice in one frame"},
        {"a start twice", [](RawReplay& r) { r.inputs = {0xC0, 0x00, 0xC0, 0x00, 0x00}; },
         "the replay is damaged: the input starts play twice"},
        {"a start with no frame", [](RawReplay& r) { r.inputs = {0x01, 0xC0}; },
         "the replay is damaged: the input ends in the middle of a frame"},
        {"an input of fewer frames than counted", [](RawReplay& r) { r.inputs = {0x01}; },
         "the replay is damaged: the input codes fewer frames than the replay counts"},
        {"an input of more frames than counted",
         [](RawReplay& r) { r.inputs = {0x01, 0x80, 0x80}; },
         "the replay is damaged: the input codes more frames than the replay counts"},
        {"an input for no frame at all", [](RawReplay& r) { r.frames = {0}; },
         "the replay is damaged: the input codes more frames than the replay counts"},
    };
    for (const auto& c : cases) {
        // Begins again from the default for each case, so that changes do not add up.
        RawReplay raw;
        c.change(raw);
        const std::string why = whyNotAReplay(bytesOf(raw));
        EXPECT_EQ(why, c.reason) << c.what;
        EXPECT_EQ(why.find('\n'), std::string::npos) << c.what;
    }
}

// The oversized case is all zeros, so its magic is wrong too. The reason expected is the size,
// which means that the size has to be checked before the content.
TEST(ReplayFormat, SaysWhatIsNotEvenTheStartOfAReplay) {
    const struct {
        const char* what;
        Bytes bytes;
        std::string reason;
    } cases[] = {
        {"nothing", {}, "the replay is empty"},
        {"text", {'h', 'e', 'l', 'l', 'o', '\n'}, "this is not a zelmur replay"},
        {"a file larger than a day of play", Bytes(kLargestReplayBytes + 1, 0),
         "the replay is larger than a day of play"},
    };
    for (const auto& c : cases) EXPECT_EQ(whyNotAReplay(c.bytes), c.reason) << c.what;
}

// The input's bytes: what reads, and what is refused and why. Each frame
// has one spelling, so that a replay has one way to be written: the start's
// frame is one frame, and a run of quiet frames is as long as one byte lets
// it be.
TEST(ReplayFormat, TakesEachInputInItsOneSpellingOnly) {
    const std::string splitRun =
        "the replay is damaged: the input splits a run of quiet frames that one byte holds";
    const std::string startInRun =
        "the replay is damaged: the input starts play in a run of quiet frames rather than in "
        "one frame";
    const struct {
        const char* what;
        Bytes inputs;
        std::uint64_t frames;
        std::string reason;  // "" where it reads
    } cases[] = {
        {"a start in a frame with no move, then five quiet frames", {0xC0, 0x00, 0x04}, 6, ""},
        {"a start with a move, then a run", {0xC0, 0x83, 0x04}, 6, ""},
        {"a run, a start, a run", {0x02, 0xC0, 0x00, 0x7F}, 132, ""},
        {"a start on the first frame alone", {0xC0, 0x00}, 1, ""},
        {"the longest run, then more quiet frames", {0x7F, 0x7F, 0x05}, 262, ""},
        {"a move after a short run", {0x05, 0x81, 0x05}, 13, ""},
        {"quiet frames right after the start's frame", {0xC0, 0x00, 0x00}, 2, ""},
        {"no input at all", {}, 0, ""},
        {"a start said to take a run of six frames", {0xC0, 0x05}, 6, startInRun},
        {"a start said to take the longest run", {0x03, 0xC0, 0x7F}, 132, startInRun},
        {"a start taking two frames", {0xC0, 0x01}, 2, startInRun},
        {"a short run split in two", {0x02, 0x02}, 6, splitRun},
        {"a run of one frame then another", {0x00, 0x00}, 2, splitRun},
        {"a split run after the start's frame", {0xC0, 0x00, 0x03, 0x01}, 7, splitRun},
        {"a split run after a move", {0x80, 0x10, 0x7F}, 146, splitRun},
        {"a split run after the longest run", {0x7F, 0x05, 0x05}, 140, splitRun},
    };
    for (const auto& c : cases) {
        RawReplay raw;
        raw.inputs = c.inputs;
        raw.frames = varint(c.frames);
        EXPECT_EQ(whyNotAReplay(bytesOf(raw)), c.reason) << c.what;
    }
}

// A file that merely stops early must be reported as cut short and not as damaged, whichever field
// the cut falls in. Below four bytes the magic is incomplete, and even a correct beginning such as
// ZLM counts as no replay.
TEST(ReplayFormat, EveryCutOfARealReplayIsCutShort) {
    for (const Replay& replay : {quitInPlay(), lostGame()}) {
        const Bytes bytes = writeReplay(replay);
        for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
            const std::string why = whyNotAReplay(Bytes(bytes.begin(), bytes.begin() + cut));
            if (cut == 0) {
                EXPECT_EQ(why, "the replay is empty");
            } else if (cut < 4) {
                EXPECT_EQ(why, "this is not a zelmur replay") << cut << " bytes";
            } else {
                // What follows the prefix depends on the field that was cut, so just the common
                // beginning is compared.
                EXPECT_EQ(why.rfind("the replay is cut short: its ", 0), 0u)
                    << cut << " bytes: " << why;
            }
        }
        // The digest comes last, so losing one byte has to be blamed on it.
        EXPECT_EQ(whyNotAReplay(Bytes(bytes.begin(), bytes.end() - 1)),
                  "the replay is cut short: its digest is missing");
    }
}

// The input the game's own writer codes for the frames a replay's input
// reads as.
Bytes inputsAsWritten(const Replay& replay) {
    Replay again;
    ReplayInputWriter writer(again);
    ReplayInputReader reader(replay.inputs);
    for (std::uint64_t frame = 0; frame < replay.frameCount; ++frame) writer.add(reader.next());
    writer.flush();
    return again.inputs;
}

// Whatever the bytes, reading them ends with a replay that writes back to
// the same bytes, its input as the game writes it, or with a reason in one
// line.
TEST(ReplayFormat, RandomBytesReadAsAReplayOrSayWhyNot) {
    std::mt19937 random(20261219);
    const Bytes header = {'Z', 'L', 'M', 'R', kReplayFormatVersion};
    for (int run = 0; run < 4000; ++run) {
        // Half of them after a true header, to reach the fields behind it.
        Bytes bytes = run % 2 == 0 ? header : Bytes{};
        const std::size_t length = random() % 64;
        while (bytes.size() < length) bytes.push_back(static_cast<std::uint8_t>(random()));
        Replay replay;
        std::string error;
        if (readReplay(bytes.data(), bytes.size(), replay, error)) {
            EXPECT_EQ(writeReplay(replay), bytes) << "run " << run;
            EXPECT_EQ(inputsAsWritten(replay), replay.inputs) << "run " << run;
        } else {
            EXPECT_FALSE(error.empty()) << "run " << run;
            EXPECT_EQ(error.find('\n'), std::string::npos) << "run " << run << ": " << error;
        }
    }
}

// The frames input bytes code when read loosely, as a reader that knew no
// rule of spelling would (a start before a run of any length, runs side by
// side), or none where even such a reader finds no frames in them.
std::optional<std::vector<FrameInput>> looseFrames(const Bytes& inputs) {
    std::vector<FrameInput> frames;
    bool started = false;
    for (std::size_t at = 0; at < inputs.size(); ++at) {
        FrameInput input;
        if (inputs[at] == replay_code::kStart) {
            if (started || ++at == inputs.size()) return std::nullopt;
            input.start = started = true;
        }
        const std::uint8_t code = inputs[at];
        if (code >= replay_code::kStart) return std::nullopt;
        if (code >= replay_code::kSteer) {
            input.lane = code - replay_code::kSteer;
            frames.push_back(input);
            continue;
        }
        frames.push_back(input);
        frames.resize(frames.size() + code, FrameInput{});
    }
    return frames;
}

// The reader takes exactly the bytes the game's writer writes: of all the
// short inputs made of the codes at the edges of each kind, those that read
// are those that the writer, given the same frames, writes byte for byte.
TEST(ReplayFormat, ReadsExactlyTheInputsTheGameWrites) {
    const std::uint8_t alphabet[] = {0x00, 0x01, 0x7E, 0x7F, 0x80, 0x81, 0xC0};
    std::mt19937 random(20270104);
    int read = 0;
    for (int run = 0; run < 20000; ++run) {
        Bytes inputs(random() % 7);
        for (std::uint8_t& code : inputs) code = alphabet[random() % sizeof alphabet];
        const auto frames = looseFrames(inputs);
        if (!frames) continue;
        Replay written;
        ReplayInputWriter writer(written);
        for (const FrameInput& input : *frames) writer.add(input);
        writer.flush();
        std::string why;
        const bool reads = checkReplayInputs(inputs, frames->size(), why);
        read += reads ? 1 : 0;
        EXPECT_EQ(reads, written.inputs == inputs)
            << "run " << run << ": " << ::testing::PrintToString(inputs) << " " << why;
    }
    EXPECT_GT(read, 1000) << "enough of them read to tell";
}

// Replays that read, but that the game does not play to their digests.
TEST(ReplayCheck, TellsAReplayThatDoesNotPlayAsRecorded) {
    // Changes the lane of the replay's first move.
    const auto firstMove = [](Replay& r, const std::function<int(int)>& lane) {
        for (std::uint8_t& code : r.inputs) {
            if (code >= replay_code::kSteer && code < replay_code::kStart) {
                const int was = code - replay_code::kSteer;
                code = static_cast<std::uint8_t>(replay_code::kSteer + lane(was));
                return;
            }
        }
        FAIL() << "the replay holds no move";
    };
    const std::string notItsDigest = "the replay does not reach its own digest";
    const struct {
        const char* what;
        const Replay& replay;
        std::function<void(Replay&)> change;
        bool playable;
        std::string reason;  // "" for a replay that reaches its digest
    } cases[] = {
        {"a quit game as recorded", quitInPlay(), [](Replay&) {}, true, ""},
        {"a lost game as recorded", lostGame(), [](Replay&) {}, true, ""},
        {"another seed", quitInPlay(), [](Replay& r) { r.seed += 1; }, true, notItsDigest},
        {"one number more drawn before", quitInPlay(), [](Replay& r) { r.drawnBefore += 1; }, true,
         notItsDigest},
        {"a move to another lane", quitInPlay(),
         [&](Replay& r) { firstMove(r, [](int lane) { return lane == 0 ? 1 : lane - 1; }); }, true,
         notItsDigest},
        {"another final score", quitInPlay(), [](Replay& r) { r.finalScore += 10; }, true,
         notItsDigest},
        {"another digest", lostGame(), [](Replay& r) { r.digest ^= 1u << 20; }, true, notItsDigest},
        {"a lost game said to be quit", lostGame(), [](Replay& r) { r.end = ReplayEnd::Quit; },
         true, "the replay's game does not end as its replay says"},
        {"frames after the game over", lostGame(),
         [](Replay& r) {
             // A move, which follows whatever the input ends with.
             r.inputs.push_back(replay_code::kSteer);
             r.frameCount += 1;
         },
         false, "the game ends before its replay does"},
        {"a move to a lane the tunnel does not have", quitInPlay(),
         [&](Replay& r) { firstMove(r, [](int) { return replay_code::kMostLanes - 1; }); }, false,
         "the replay moves to lane 63 of 14"},
        {"a move on the title", quitInPlay(),
         [](Replay& r) {
             r.inputs.insert(r.inputs.begin(), replay_code::kSteer + 1);
             ++r.frameCount;
         },
         false, "the replay steers on the title"},
    };
    for (const auto& c : cases) {
        Replay replay = c.replay;
        c.change(replay);
        // What the checker is given has been through the file.
        const Bytes bytes = writeReplay(replay);
        Replay read;
        std::string error;
        ASSERT_TRUE(readReplay(bytes.data(), bytes.size(), read, error)) << c.what << ": " << error;
        const ReplayCheck check = checkReplay(read);
        EXPECT_EQ(check.playable, c.playable) << c.what;
        EXPECT_EQ(check.reachesDigest, c.reason.empty()) << c.what;
        EXPECT_EQ(check.error, c.reason) << c.what;
        EXPECT_LE(check.framesPlayed, read.frameCount) << c.what;
    }
}

}  // namespace
