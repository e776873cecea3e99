/*
 * Checks that a paused game stands still and that resuming carries on from the same point. Most
 * tests take a snapshot with everything(game), run frames or inputs, and compare it with a second
 * snapshot or with that of a twin game that never paused. The PausedGame fixture prepares a busy
 * game and pauses it before each test that uses it. The last test checks the picture of the paused
 * word by its vertices.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "core/game.h"
#include "core/headless.h"
#include "game_fixture.h"
#include "game_state.h"
#include "view/display_list.h"
#include "view/frame.h"

namespace {

// A game in play with something of everything going on: shots in flight, a
// message on screen, the shield regaining, a level with animated looks.
class PausedGame : public NewGame {
  protected:
    // The message, timer and shield are set after the frames and levels, so no later step of play
    // changes them, and the pause comes last. A failed ASSERT here keeps the test body from
    // running.
    void SetUp() override {
        NewGame::SetUp();
        startPlaying();
        runFrames(game, 130);
        game.levelUp();
        game.levelUp();
        game.message = "combo";
        game.messageTimer = 12;
        game.shield = 0;
        game.pressPause();
        ASSERT_TRUE(game.paused);
        ASSERT_FALSE(game.shots.empty());
    }
};


TEST_F(PausedGame, FramesChangeNothingAndAskForNoSound) {
    const auto before = everything(game);
    // The count of draws is compared on its own, since a draw need not show in the game's fields.
    const auto drawnBefore = game.random.drawn();
    long cues = 0;
    runFrames(game, 200, {}, [&](const Game&, const FrameEvents& events, long) {
        cues += static_cast<long>(events.cues.size()) + (events.gameOver ? 1 : 0);
    });
    EXPECT_EQ(everything(game), before);
    EXPECT_EQ(cues, 0);
    EXPECT_EQ(game.random.drawn(), drawnBefore) << "a paused frame drew a random number";
}

struct SteeringCase {
    const char* name;
    std::function<void(Game&)> input;
};

class SteeringWhilePaused : public PausedGame,
                            public ::testing::WithParamInterface<SteeringCase> {};

TEST_P(SteeringWhilePaused, IsIgnored) {
    // With the button held, a drag can't be ignored merely for want of a button; the pause has to
    // be the reason.
    game.mouseHeld = 1;
    const auto before = everything(game);
    GetParam().input(game);
    EXPECT_EQ(everything(game), before);
}

INSTANTIATE_TEST_SUITE_P(
    Pause, SteeringWhilePaused,
    ::testing::Values(SteeringCase{"Left", [](Game& g) { g.pressLeft(); }},
                      SteeringCase{"Right", [](Game& g) { g.pressRight(); }},
                      SteeringCase{"Wheel", [](Game& g) { g.moveWheel(3); }},
                      SteeringCase{"Drag", [](Game& g) { g.movePointer(400, 590, 800, 600); }},
                      SteeringCase{"LookAwayAgain", [](Game& g) { g.lookAway(); }}),
    [](const auto& info) { return std::string(info.param.name); });

struct ResumeCase {
    const char* name;
    std::function<void(Game&)> resume;
    // The click that resumes also counts as the button going down, so its row expects 1.
    int mouseHeldAfter;
};

class ResumeFromPause : public PausedGame, public ::testing::WithParamInterface<ResumeCase> {};

// Resumed, the game goes on exactly where it stopped: the same frames follow
// as if it had never paused.
TEST_P(ResumeFromPause, GoesOnExactlyWhereItStopped) {
    const ResumeCase& c = GetParam();
    // The twin plays 60 frames without a break; the game plays 30, stands paused for 500 and plays
    // 30 more. Both are reseeded with 77 before reset, so they start from the same random numbers.
    Game unpaused;
    unpaused.random.reseed(77);
    unpaused.reset();
    unpaused.pressSpace();
    runFrames(unpaused, 60);

    game.random.reseed(77);
    game.reset();
    game.pressSpace();
    runFrames(game, 30);
    game.pressPause();
    runFrames(game, 500);
    c.resume(game);
    EXPECT_FALSE(game.paused);
    EXPECT_EQ(game.mouseHeld, c.mouseHeldAfter);
    // The resuming click leaves a button held that the twin never pressed; copying the twin's
    // value keeps that expected difference out of the comparison.
    game.mouseHeld = unpaused.mouseHeld;
    runFrames(game, 30);
    EXPECT_EQ(everything(game), everything(unpaused));
}

INSTANTIATE_TEST_SUITE_P(Pause, ResumeFromPause,
                         ::testing::Values(ResumeCase{"P", [](Game& g) { g.pressPause(); }, 0},
                                           ResumeCase{"Space", [](Game& g) { g.pressSpace(); }, 0},
                                           ResumeCase{"Click",
                                                      [](Game& g) { g.pressMouseButton(); }, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PausedGame, ResumingDoesNotShowTheStartMessageAgain) {
    // Space starts a game from the title, but here it may only resume, so the message and its 12
    // must remain.
    game.pressSpace();
    EXPECT_EQ(game.message, "combo");
    EXPECT_EQ(game.messageTimer, 12);
}

TEST_F(NewGame, PauseDoesNothingOnTheTitle) {
    game.pressPause();
    game.lookAway();
    EXPECT_FALSE(game.paused);
    EXPECT_FALSE(game.started);
    // The title goes on moving by itself.
    const double cannon = game.cannonPos;
    runFrames(game, 5);
    EXPECT_NE(game.cannonPos, cannon);
}

TEST_F(NewGame, LookingAwayPausesPlayAndOnlyThePlayerResumes) {
    startPlaying();
    game.lookAway();
    EXPECT_TRUE(game.paused);
    runFrames(game, 50);
    EXPECT_TRUE(game.paused);
    game.pressPause();
    EXPECT_FALSE(game.paused);
}

TEST_F(NewGame, ANewGameStartsUnpaused) {
    startPlaying();
    game.pressPause();
    game.reset();
    EXPECT_FALSE(game.paused);
}

TEST(PausedWord, IsTheWordAloneInWhiteAtTheCentre) {
    DisplayList list;
    // This earlier rectangle has to be gone afterwards, leaving a single run made of lines.
    list.addRect({{10, 10}, {0, 0, 0, 255}});
    composePausedWord(800, 600, list);
    ASSERT_EQ(list.runs().size(), 1u);
    EXPECT_EQ(list.runs().front().kind, DisplayList::Kind::Lines);
    // The bounds start inside out so that the first vertex replaces them. With no vertices both
    // centres would come out as 0 and fail the checks.
    float left = 1e9f, right = -1e9f, top = 1e9f, bottom = -1e9f;
    for (const Vertex& v : list.lineVertices()) {
        EXPECT_EQ(v.color.r, 255);
        EXPECT_EQ(v.color.g, 255);
        EXPECT_EQ(v.color.b, 255);
        left = std::min(left, v.position.x);
        right = std::max(right, v.position.x);
        top = std::min(top, v.position.y);
        bottom = std::max(bottom, v.position.y);
    }
    // Six cells of 20 pixels, centred both ways.
    EXPECT_NEAR((left + right) / 2, 400, 12);
    EXPECT_NEAR((top + bottom) / 2, 300, 12);
    EXPECT_LE(right - left, 120);
}

}  // namespace
