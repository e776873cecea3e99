#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/replay.h"
#include "core/state_digest.h"
#include "support/scripted_games.h"
#include "view/frame.h"
#include "view/replay_check.h"
#include "view/replay_watch.h"
#include "view_helpers.h"

namespace {

// The first game a script plays, recorded: lost, or quit at the session's end.
Replay firstGame(const ScriptedGame& script) {
    Replay replay;
    bool kept = false;
    playScripted(script, {}, [&](const Replay& ended) {
        if (!kept) replay = ended;
        kept = true;
    });
    return replay;
}

// The pictures of every frame as the checker composes them.
std::vector<std::vector<Vertex>> checkedPictures(const Replay& replay) {
    std::vector<std::vector<Vertex>> pictures;
    (void)checkReplay(replay, [&](const Game&, const DisplayList& picture, std::uint64_t) {
        pictures.push_back(picture.lineVertices());
    });
    return pictures;
}

bool samePositions(const std::vector<Vertex>& a, const std::vector<Vertex>& b, std::size_t count) {
    if (a.size() < count || b.size() < count) return false;
    for (std::size_t i = 0; i < count; ++i) {
        if (a[i].position != b[i].position || a[i].color != b[i].color) return false;
    }
    return true;
}

struct StartCase {
    ScriptedGame script;
    std::uint64_t firstShown;  // the title's frames less a second, or 0
};

class ReplayWatchStart : public ::testing::TestWithParam<StartCase> {};

// Watching begins a second before play: the frames before are played, not
// shown, and the replay's game is the recorded one at every frame after.
TEST_P(ReplayWatchStart, ShowsTheTitlesLastSecondOnAndPlaysEveryFrame) {
    const StartCase& c = GetParam();
    const Replay replay = firstGame(c.script);
    ASSERT_EQ(playStartFrame(replay), static_cast<std::uint64_t>(c.script.titleFrames));
    const auto pictures = checkedPictures(replay);

    Game game;
    DisplayList picture;
    ReplayWatch watch(replay, game, 800, 600, picture);
    EXPECT_EQ(watch.firstShownFrame(), c.firstShown);
    int shown = 0;
    std::uint64_t ticks = 0;
    while (shown == 0) {
        ASSERT_LT(ticks++, 100u);
        shown = watch.playTick(game, 800, 600, picture, {});
        if (shown == 0) {
            // A tick of unseen frames plays a minute of them at most.
            EXPECT_EQ(watch.framesPlayed() % ReplayWatch::kHiddenPerTick, 0u);
        }
    }
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(watch.framesPlayed(), c.firstShown + 1);
    // The first picture shown is that frame's, as the checker composes it,
    // with the watcher's lines after.
    const auto& first = pictures.at(c.firstShown);
    EXPECT_TRUE(samePositions(picture.lineVertices(), first, first.size()));
    EXPECT_GT(picture.lineVertices().size(), first.size());

    while (!watch.over()) (void)watch.playTick(game, 800, 600, picture, {});
    EXPECT_EQ(watch.framesPlayed(), replay.frameCount);
    EXPECT_TRUE(watch.outcome(game).reachesDigest) << watch.outcome(game).error;
}

INSTANTIATE_TEST_SUITE_P(
    ReplayWatch, ReplayWatchStart,
    ::testing::Values(StartCase{{31, Steering::Keys, 0, 200, 400, 0}, 0},
                      StartCase{{32, Steering::Wheel, 20, 200, 400, 0}, 0},
                      StartCase{{33, Steering::Drag, 21, 200, 400, 0}, 1},
                      StartCase{{34, Steering::Keys, 300, 200, 700, 0}, 280},
                      // Several ticks of unseen frames.
                      StartCase{{35, Steering::Keys, 3000, 200, 3400, 0}, 2980}));

// The line along the bottom grows with the frames played; "x4" shows while fast.
TEST(ReplayWatch, ProgressLineAndFastSign) {
    const Replay replay = firstGame({36, Steering::Keys, 5, 100, 300, 0});
    Game game;
    DisplayList picture;
    ReplayWatch watch(replay, game, 800, 600, picture);
    const auto lastLine = [&] {
        const auto& v = picture.lineVertices();
        return std::pair<Vertex, Vertex>{v[v.size() - 2], v.back()};
    };
    std::size_t linesNormal = 0;
    for (int tick = 0; tick < 10; ++tick) {
        ASSERT_EQ(watch.playTick(game, 800, 600, picture, {}), 1);
        const auto [from, to] = lastLine();
        EXPECT_EQ(from.position, (Point{0, 598}));
        EXPECT_EQ(to.position.y, 598);
        EXPECT_NEAR(to.position.x, 800.0 * static_cast<double>(watch.framesPlayed()) /
                                       static_cast<double>(replay.frameCount), 1e-3);
        linesNormal = picture.lineCount();
    }
    watch.controls.toggleFast();
    const std::uint64_t before = watch.framesPlayed();
    ASSERT_EQ(watch.playTick(game, 800, 600, picture, {}), ReplayControls::kFast);
    EXPECT_EQ(watch.framesPlayed(), before + ReplayControls::kFast);
    // The same kind of frame with "x4" drawn before the line (the HUD may
    // have changed in four frames: the title and score lines are compared
    // through a fresh normal frame).
    DisplayList fastSign, noSign;
    drawReplayProgress(10, 20, true, 800, 600, fastSign);
    drawReplayProgress(10, 20, false, 800, 600, noSign);
    EXPECT_EQ(fastSign.lineCount(), noSign.lineCount() + linesOfText("x4"));
    const auto placed = readTexts(fastSign, 0, {"x4"});
    EXPECT_EQ(placed[0].pen, (Point{380, 550}));
    EXPECT_GT(linesNormal, 0u);
}

struct EndCase {
    ScriptedGame script;
    bool lost;
};

class ReplayWatchEnd : public ::testing::TestWithParam<EndCase> {};

// At the end the picture is the last of play, not the title that a game over
// brings back, and the card over it says what the game reached.
TEST_P(ReplayWatchEnd, HoldsTheLastPictureOfPlayWithTheCard) {
    const EndCase& c = GetParam();
    const Replay replay = firstGame(c.script);
    ASSERT_EQ(replay.end == ReplayEnd::GameOver, c.lost);
    Game game;
    DisplayList picture;
    ReplayWatch watch(replay, game, 800, 600, picture);
    std::vector<Vertex> beforeLast;
    while (!watch.over()) {
        beforeLast = picture.lineVertices();
        (void)watch.playTick(game, 800, 600, picture, {});
    }
    if (c.lost) {
        EXPECT_FALSE(game.started);  // the rules went back to the title
        EXPECT_TRUE(samePositions(picture.lineVertices(), beforeLast, beforeLast.size()));
    }
    DisplayList overlay;
    watch.composeEnd(game, 800, 600, overlay);
    const std::vector<std::string> texts{c.lost ? "game over" : "game quit",
                                         "score " + std::to_string(replay.finalScore),
                                         "level " + std::to_string(replay.finalLevel)};
    const auto placed = readTexts(overlay, 0, texts);
    std::size_t cardLines = 0;
    for (const auto& text : texts) cardLines += linesOfText(text);
    ASSERT_EQ(overlay.lineCount(), cardLines + 1);  // and the whole progress line
    EXPECT_EQ(placed[1].pen.x, static_cast<float>(400 - 10 * texts[1].size()));
    EXPECT_EQ(overlay.lineVertices().back().position, (Point{800, 598}));
    EXPECT_TRUE(watch.outcome(game).reachesDigest);
}

INSTANTIATE_TEST_SUITE_P(ReplayWatch, ReplayWatchEnd,
                         ::testing::Values(EndCase{{37, Steering::Keys, 30, 0, 3000, 0}, true},
                                           EndCase{{38, Steering::Drag, 30, 100000, 500, 0}, false}));

}  // namespace
