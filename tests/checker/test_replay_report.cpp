/*
 * Checks the checker's JSON output: first the escaping of strings, then whole reports for a
 * verified replay and for one that fails, with the reason and the versions it names.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/game_version.h"
#include "platform/checker/replay_report.h"

namespace {

// The control characters are built with an explicit length, since a plain literal would end at its
// leading zero byte. The two bytes of the accented letter must pass through unescaped.
TEST(JsonString, EscapesWhatJsonCannotHoldAsItIs) {
    struct Case {
        std::string text;
        std::string json;
    } const cases[] = {
        {"", R"("")"},
        {"the replay moves to lane 63 of 14", R"("the replay moves to lane 63 of 14")"},
        {R"(a "quoted" \ back)", R"("a \"quoted\" \\ back")"},
        {"two\nlines\tand a tab", R"("two\nlines\tand a tab")"},
        {std::string("\0\x01\x1f\x7f", 4), R"("\u0000\u0001\u001f\u007f")"},
        {"caf\xc3\xa9", "\"caf\xc3\xa9\""},
    };
    for (const Case& c : cases) EXPECT_EQ(jsonString(c.text), c.json) << c.json;
}

// The seed is the largest 32-bit unsigned value and the score the largest signed one, so a
// narrower or signed conversion would show.
TEST(ReplayReport, NamesTheReplayAndWhatPlayingItGave) {
    Replay replay;
    replay.gameVersion = kGameVersion;
    replay.seed = 4294967295u;
    replay.frameCount = 1728000;
    ReplayCheck check;
    check.playable = true;
    check.framesPlayed = 1728000;
    check.reachesDigest = true;
    // Taken from the constant, so the test holds when the version changes.
    const std::string version = std::to_string(kGameVersion.major) + "." +
                                std::to_string(kGameVersion.minor) + "." +
                                std::to_string(kGameVersion.patch);
    // The whole text is compared, key order and final newline included.
    EXPECT_EQ(replayReport(replay, check, 2147483647u, 41),
              R"({"format":1,"gameVersion":")" + version +
                  R"(","seed":4294967295,"frames":1728000,"framesPlayed":1728000,)"
                  R"("score":2147483647,"level":41,"verified":true})"
                  "\n");
}

// With matching versions the reason ends right after the message.
TEST(ReplayReport, SaysWhyAReplayIsNotVerifiedAndWhoRecordedIt) {
    Replay replay;
    replay.gameVersion = kGameVersion;
    ReplayCheck check;
    check.playable = true;
    check.error = "the replay does not reach its own digest";
    const std::string own = replayReport(replay, check, 0, 0);
    EXPECT_NE(own.find(R"("verified":false,"reason":"the replay does not reach its own digest"})"),
              std::string::npos)
        << own;

    // Only the recorded version changes here, which must add both versions to the reason.
    replay.gameVersion = {0, 9, 3};
    const std::string older = replayReport(replay, check, 0, 0);
    EXPECT_NE(older.find(R"("gameVersion":"0.9.3")"), std::string::npos) << older;
    EXPECT_NE(older.find("own digest (recorded by zelmur 0.9.3, played by zelmur "),
              std::string::npos)
        << older;
}

}  // namespace
