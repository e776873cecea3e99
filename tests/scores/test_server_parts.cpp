// The scores server's parts that need no HTTP and no database: the replay's
// text form, names, the per-address limits, what makes a replay rankable, a
// replay played against the clock, the bounded replay threads, and the
// command line.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/scores/base64url.h"
#include "platform/scores/player_name.h"
#include "platform/scores/ranked_replay.h"
#include "platform/scores/rate_limits.h"
#include "platform/scores/replay_queue.h"
#include "platform/scores/scores_command_line.h"
#include "support/scripted_games.h"

namespace {

using namespace std::chrono_literals;

// Starts with no bytes and adds one each pass, so sizes 0 to 39 meet all three remainders that
// base64 groups can leave, with no padding to mark them.
TEST(Base64url, RoundTripsEveryLengthAndByte) {
    std::vector<std::uint8_t> bytes;
    for (int size = 0; size < 40; ++size) {
        EXPECT_EQ(fromBase64url(toBase64url(bytes)), bytes) << size << " bytes";
        bytes.push_back(static_cast<std::uint8_t>(size * 37 + (size % 2 ? 0xff : 0)));
    }
    // The bits of fb ff fe split into the sixes 62, 63, 63, 62, so both digits that differ from
    // plain base64 appear.
    EXPECT_EQ(toBase64url({0xfb, 0xff, 0xfe}), "-__-");
}

// One byte string must have just one accepted text. "AA" and "AB" would both give the byte 0,
// since two digits carry twelve bits and the last four are left over; only the text whose spare
// bits are zero is taken.
TEST(Base64url, RefusesWhatIsNotOneSpelling) {
    const struct {
        const char* text;
        const char* why;
    } cases[] = {
        {"AAA=", "padding"},         {"AA+/", "plain base64's digits"},
        {"AA AA", "white space"},    {"AAAAA", "a lone last character"},
        {"AB", "bits past the last byte"}, {"AAAA\n", "a line's end"},
    };
    for (const auto& c : cases) EXPECT_EQ(fromBase64url(c.text), std::nullopt) << c.why;
    EXPECT_EQ(fromBase64url("AA"), (std::vector<std::uint8_t>{0}));
}

// The longest name taken has twelve characters, and thirteen are refused. The name with a zero
// byte is built with its length given, as a plain literal would end at that byte and test only
// "a".
TEST(PlayerName, TakesWhatTheFontDrawsAndNothingElse) {
    const struct {
        std::string name;
        bool taken;
    } cases[] = {
        {"ann", true},           {"z 9!", true},        {"abcdefghijkl", true},
        {"abcdefghijklm", false}, {"", false},          {"Ann", false},
        {"caf\xc3\xa9", false},  {"a\tb", false},       {"x'); drop table ranked;--", false},
        {std::string("a\0b", 3), false},
    };
    for (const auto& c : cases) EXPECT_EQ(whyNotAName(c.name).empty(), c.taken) << c.name;
}

// Time is passed in, so the test never sleeps. A refused take must cost nothing: the one at 1 s
// finds half a token and is told to wait 1 s more, and the take at 2 s then succeeds only if that
// half was kept.
TEST(AddressBuckets, BurstThenOneTokenEachPeriod) {
    AddressBuckets buckets(3, 2s);
    const auto start = AddressBuckets::Clock::now();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(buckets.take("a", start).count(), 0) << i;
    EXPECT_NEAR(buckets.take("a", start).count(), 2.0, 1e-9);
    EXPECT_EQ(buckets.take("b", start).count(), 0) << "another address has its own bucket";
    EXPECT_NEAR(buckets.take("a", start + 1s).count(), 1.0, 1e-9) << "half a token gained";
    EXPECT_EQ(buckets.take("a", start + 2s).count(), 0);
    EXPECT_GT(buckets.take("a", start + 2s).count(), 0);
    EXPECT_EQ(buckets.take("a", start + 60s).count(), 0) << "refilled";
    // Whole seconds are rounded up, so a caller who waits as told does not come back too early.
    EXPECT_EQ(retryAfterSeconds(std::chrono::duration<double>(0.2)), 1);
    EXPECT_EQ(retryAfterSeconds(std::chrono::duration<double>(2.1)), 3);
}

TEST(AddressBuckets, NoLimitWithoutAPeriod) {
    AddressBuckets buckets(1, 0s);
    const auto now = AddressBuckets::Clock::now();
    for (int i = 0; i < 100; ++i) ASSERT_EQ(buckets.take("a", now).count(), 0);
}

// A replay that passes when checked against seed 77. Fields not set here keep their defaults, and
// the cases below spoil one thing at a time so that a refusal has a single cause.
Replay rankable(std::uint64_t frames) {
    Replay replay;
    replay.seed = 77;
    replay.frameCount = frames;
    replay.finalScore = 10;
    return replay;
}

TEST(Rankable, OnlyAGameOfItsOwnSeedFromLaunchToGameOverInTime) {
    const RankingLimits limits;  // 20 frames a second, 6 hours
    const std::int64_t handedOut = 1'000'000;
    const std::int64_t minute = 60'000;
    // A minute allows (60 * 1.05 + 2) * 20 frames.
    EXPECT_EQ(framesAllowed(minute, 20), 1300u);
    EXPECT_EQ(framesAllowed(-5, 20), 40u) << "a clock that went back allows the margin alone";

    Replay otherSeed = rankable(100);
    otherSeed.seed = 78;
    Replay afterGameOver = rankable(100);
    afterGameOver.start = ReplayStart::AtGameOver;
    Replay drawnBefore = rankable(100);
    drawnBefore.drawnBefore = 5;
    Replay quit = rankable(100);
    quit.end = ReplayEnd::Quit;
    Replay noPoint = rankable(100);
    noPoint.finalScore = 0;
    // The limits are met exactly and then passed by one: 1300 frames in a minute are taken and
    // 1301 are not, and 40 frames pass with no time elapsed. The last case is one millisecond over
    // six hours, with few enough frames that pace cannot be the reason.
    const struct {
        Replay replay;
        std::int64_t elapsedMs;
        const char* refusal;  // a word of the reason, or none
    } cases[] = {
        {rankable(1300), minute, nullptr},
        {rankable(1301), minute, "1301 frames"},
        {rankable(40), 0, nullptr},
        {otherSeed, minute, "seed"},
        {afterGameOver, minute, "seed"},
        {drawnBefore, minute, "seed"},
        {quit, minute, "game over"},
        {noPoint, minute, "no point"},
        {rankable(100), 6 * 60 * minute + 1, "hours"},
    };
    for (const auto& c : cases) {
        const std::string why = whyNotRankable(c.replay, 77, handedOut, handedOut + c.elapsedMs, limits);
        // The null case is split off first because searching a string for a null pointer is
        // undefined.
        if (c.refusal == nullptr) {
            EXPECT_EQ(why, "") << c.replay.frameCount;
        } else {
            EXPECT_NE(why.find(c.refusal), std::string::npos) << why;
        }
    }
}

// Keeps the first game to end, as the script goes on to play others until its 20000 frames are
// used. The session's closing quit is also handed to the callback, so there is a replay to return
// even if no game over came.
Replay scriptedGame() {
    std::optional<Replay> first;
    playScripted({4242, Steering::Keys, 30, 5000, 20000, 0}, {}, [&](const Replay& replay) {
        if (!first) first = replay;
    });
    return *first;
}

TEST(PlayBefore, PlaysToTheDigestInTimeAndStopsAtTheDeadline) {
    const Replay replay = scriptedGame();
    ASSERT_GT(replay.frameCount, 4000u) << "longer than two slices between looks at the clock";
    const ReplayPlayed played = playBefore(replay, std::chrono::steady_clock::now() + 60s);
    EXPECT_TRUE(played.inTime);
    EXPECT_TRUE(played.check.reachesDigest) << played.check.error;
    EXPECT_EQ(played.check.finalScore, replay.finalScore);

    // The deadline has already passed on entry. The test asks only that the replay was cut short,
    // not at which frame.
    const ReplayPlayed late = playBefore(replay, std::chrono::steady_clock::now() - 1s);
    EXPECT_FALSE(late.inTime);
    EXPECT_LT(late.check.framesPlayed, replay.frameCount);
}

TEST(ReplayQueue, TurnsAwayWhatFindsNoThreadOrPlace) {
    ReplayQueue queue(1, 1);
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<int> started{0};
    // Runs on two threads and captures locals by reference, so those must outlive both runs. The
    // shared future lets one release free them both.
    const std::function<void()> hold = [&] {
        ++started;
        released.wait();
    };
    // The async policy matters: a deferred call would not start before get(), and the loops below
    // would spin for ever. Waiting for the start makes sure the first job holds the only thread
    // before the second is offered.
    auto first = std::async(std::launch::async, [&] { return queue.run(hold); });
    while (started < 1) std::this_thread::yield();
    auto second = std::async(std::launch::async, [&] { return queue.run(hold); });
    // The second waits in the one place; a third finds none.
    while (queue.waiting() < 1) std::this_thread::yield();
    // Must stay an EXPECT. An ASSERT would return before the release, and the futures' destructors
    // would then wait for ever on the held jobs.
    EXPECT_FALSE(queue.run([] {}));
    release.set_value();
    EXPECT_TRUE(first.get());
    EXPECT_TRUE(second.get());
    EXPECT_TRUE(queue.run([] {})) << "free again";
}

TEST(ScoresCommandLine, ReadsOptionsAndRefusesBadValues) {
    const char* good[] = {"zelmur-scores", "--port", "0", "--www", "/srv/www", "--database",
                          "postgresql:///board", "--trust-proxy", "--seed-every", "0",
                          "--replay-threads", "3", "--replay-seconds", "1.5"};
    // The count is given by hand and must follow the array: the program's name, six options with a
    // value and one without make 14.
    const ScoresCommandLine line = parseScoresCommandLine(14, good);
    ASSERT_EQ(line.action, ScoresCommandLine::Action::Serve) << line.why;
    EXPECT_EQ(line.settings.port, 0);
    EXPECT_EQ(line.settings.www, "/srv/www");
    EXPECT_EQ(line.settings.database, "postgresql:///board");
    EXPECT_TRUE(line.settings.trustProxy);
    EXPECT_EQ(line.settings.seedEvery, 0);
    EXPECT_EQ(line.settings.replayThreads, 3u);
    EXPECT_DOUBLE_EQ(line.settings.ranking.longestPlay.count(), 1.5);

    // Port 65536 is one past what sixteen bits hold, and "80x" has a good number with a tail. A
    // seed-every of -1 fails though 0 is taken above, and "nan" compares false with every bound,
    // so a plain range test can miss it.
    const std::vector<std::vector<const char*>> bad = {
        {"zelmur-scores", "--port", "65536"},  {"zelmur-scores", "--port", "80x"},
        {"zelmur-scores", "--port"},           {"zelmur-scores", "--replay-threads", "1.5"},
        {"zelmur-scores", "--seed-every", "-1"}, {"zelmur-scores", "--fastest-pace", "nan"},
        {"zelmur-scores", "--frobnicate"},
    };
    for (const auto& args : bad) {
        // Unlike main's argv, this array has no null after its last entry, so the parser has to
        // stop by the count, above all when "--port" comes last with no value.
        const ScoresCommandLine refused = parseScoresCommandLine(static_cast<int>(args.size()), args.data());
        EXPECT_EQ(refused.action, ScoresCommandLine::Action::BadArgument) << args.back();
        EXPECT_FALSE(refused.why.empty());
    }
}

}  // namespace
