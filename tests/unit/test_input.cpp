/*
 * Calls the game's input methods directly and checks the lane, the start of play and the held
 * mouse button. The same calls mean different things by mode: on the title a press starts play and
 * steering is ignored, while in play arrows and wheel step round the lanes and pointer motion
 * steers only while the button is held. Tables cover wrapping at both ends and the choice of lane
 * from a pointer position. The drag tests begin with a mouse press because it both starts play and
 * marks the button as held.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "core/game.h"
#include "game_fixture.h"

using TitleInput = NewGame;

TEST_F(TitleInput, SteeringInputIsIgnored) {
    game.playerLane = 4;
    game.pressLeft();
    game.pressRight();
    game.moveWheel(3);
    game.pressMouseButton();  // starts play; check the lane before and after
    game.releaseMouseButton();
    EXPECT_EQ(game.playerLane, 4);
}

TEST_F(TitleInput, MotionIsIgnoredInTitleModeEvenWithButtonHeld) {
    // Set directly, since pressing the button would start play and leave the title mode under
    // test.
    game.mouseHeld = 1;
    game.playerLane = 4;
    game.movePointer(500, 300, 800, 600);
    EXPECT_EQ(game.playerLane, 4);
    EXPECT_FALSE(game.started);
}

struct StartCase {
    const char* name;
    // A pointer to the input method, so that one test body serves both ways of starting.
    void (Game::*press)();
    // The mouse press that starts play also counts as the beginning of a drag; Space leaves the
    // button up.
    int mouseHeldAfter;
};

class StartPlay : public NewGame, public ::testing::WithParamInterface<StartCase> {};

TEST_P(StartPlay, StartsWithMessage) {
    const StartCase& c = GetParam();
    // Any lane but 0 will do, so that a start which put the lane back to 0 would be noticed.
    game.playerLane = 6;
    (game.*c.press)();
    EXPECT_TRUE(game.started);
    EXPECT_EQ(game.message, "start!");
    EXPECT_EQ(game.messageTimer, 20);
    EXPECT_EQ(game.mouseHeld, c.mouseHeldAfter);
    EXPECT_EQ(game.playerLane, 6);  // starting never moves the lane
}

INSTANTIATE_TEST_SUITE_P(Input, StartPlay,
                         ::testing::Values(StartCase{"Space", &Game::pressSpace, 0},
                                           StartCase{"MouseButton", &Game::pressMouseButton, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

using PlayInput = NewGame;

// The message and timer are given values that differ from the "start!" and 20 of a fresh start, so
// a restart could not go unseen. The button still registers as held, but pressing it without
// motion does not steer.
TEST_F(PlayInput, SpaceAndPressDuringPlayDoNotRestart) {
    startPlaying();
    game.messageTimer = 3;
    game.message = "outch !";
    game.pressSpace();
    game.pressMouseButton();
    EXPECT_EQ(game.message, "outch !");
    EXPECT_EQ(game.messageTimer, 3);
    EXPECT_EQ(game.mouseHeld, 1);
    EXPECT_EQ(game.playerLane, 0);
}

// The release must count before play too, or a hold that ended on the title would still be on
// record.
TEST_F(TitleInput, ReleaseClearsHeldButtonInTitleMode) {
    game.mouseHeld = 1;
    game.releaseMouseButton();
    EXPECT_EQ(game.mouseHeld, 0);
}

struct StepCase {
    int laneCount;
    int from;
    void (Game::*step)();
    int expected;
};

class ArrowKeys : public NewGame, public ::testing::WithParamInterface<StepCase> {};

TEST_P(ArrowKeys, MoveOneLaneAndWrap) {
    const StepCase& c = GetParam();
    startPlaying();
    game.laneCount = c.laneCount;
    game.playerLane = c.from;
    (game.*c.step)();
    EXPECT_EQ(game.playerLane, c.expected);
}

// Lanes run from 0 to laneCount - 1, so left from 0 gives 13 with 14 lanes and 39 with 40. The
// second count shows that the wrap follows the game's lane count and is not fixed at 14.
INSTANTIATE_TEST_SUITE_P(Input, ArrowKeys,
                         ::testing::Values(StepCase{14, 0, &Game::pressLeft, 13},
                                           StepCase{14, 5, &Game::pressLeft, 4},
                                           StepCase{14, 13, &Game::pressRight, 0},
                                           StepCase{14, 5, &Game::pressRight, 6},
                                           StepCase{40, 0, &Game::pressLeft, 39},
                                           StepCase{40, 39, &Game::pressRight, 0}));

struct WheelCase {
    int laneCount;
    int from;
    // Lanes to move, positive in the same direction as the right arrow.
    int delta;
    int expected;
};

class Wheel : public NewGame, public ::testing::WithParamInterface<WheelCase> {};

TEST_P(Wheel, LandsOnALane) {
    const WheelCase& c = GetParam();
    startPlaying();
    game.laneCount = c.laneCount;
    game.playerLane = c.from;
    game.moveWheel(c.delta);
    EXPECT_EQ(game.playerLane, c.expected);
}

// Results are the sum taken round the circle: 2 + 31 = 33 leaves 5 of 14, and 2 - 31 = -29 becomes
// 13. For the extreme deltas the remainder is taken before adding, since 13 + INT_MAX would
// overflow. INT_MAX % 14 is 1, so lane 13 goes to 0. In C++ a negative number leaves a negative
// remainder, INT_MIN % 14 being -2, and the added 14 turns that into 12.
INSTANTIATE_TEST_SUITE_P(
    Input, Wheel,
    ::testing::Values(WheelCase{14, 13, 1, 0}, WheelCase{14, 0, -1, 13}, WheelCase{14, 12, 3, 1},
                      WheelCase{14, 5, 2, 7}, WheelCase{14, 5, -5, 0}, WheelCase{14, 3, -13, 4},
                      // Deltas beyond the lane count still land on a lane.
                      WheelCase{14, 0, 14, 0}, WheelCase{14, 0, -14, 0}, WheelCase{14, 2, 31, 5},
                      WheelCase{14, 2, -31, 13}, WheelCase{14, 13, INT_MAX, (13 + INT_MAX % 14) % 14},
                      WheelCase{14, 0, INT_MIN, ((INT_MIN % 14) + 14) % 14},
                      WheelCase{40, 39, INT_MAX, (39 + INT_MAX % 40) % 40}));

// Dragging: the lane whose spoke, as drawn, points nearest to the pointer.
struct DragCase {
    const char* name;
    unsigned width;
    unsigned height;
    double scaleX;
    double scaleY;
    // In degrees and not limited to one turn; positive values turn the spokes clockwise on screen,
    // as y grows downwards.
    double rotation;
    int x;
    int y;
    int expected;
};

class Drag : public NewGame, public ::testing::WithParamInterface<DragCase> {};

TEST_P(Drag, PicksTheLaneUnderThePointer) {
    const DragCase& c = GetParam();
    game.pressMouseButton();
    // Set after the press, as a mark that the motion must replace. Only the Centre case expects 9:
    // a pointer exactly on the centre has no direction, so the lane stays.
    game.playerLane = 9;
    game.scaleX = c.scaleX;
    game.scaleY = c.scaleY;
    game.rotation = c.rotation;
    game.movePointer(c.x, c.y, c.width, c.height);
    EXPECT_EQ(game.playerLane, c.expected);
}

constexpr double kRestX = 0.9649174750423314;
constexpr double kRestY = 0.9618322963073747;

// The picture is stretched sideways, so drawn spokes are not evenly spaced. In BelowRight the
// pointer is 87 right and 50 below the centre, at 29.9 degrees: even spacing would give lane 1 at
// 25.7, but the nearest drawn spoke is 2 at 34.8. HalfPixelOffCentre needs the centre with its
// fraction: from 600.5, 200.5 the pointer lies at (0.5, -0.5), up and right, nearest to spoke 12,
// while a centre cut to 600, 200 would put it straight right, on lane 0.
INSTANTIATE_TEST_SUITE_P(
    Input, Drag,
    ::testing::Values(
        DragCase{"Right", 800, 600, kRestX, kRestY, 0, 500, 300, 0},
        // Spoke 2 is drawn at 34.8 degrees on screen, spoke 3 at 67.6.
        DragCase{"BelowRight", 800, 600, kRestX, kRestY, 0, 487, 350, 2},
        DragCase{"JustPast45Degrees", 800, 600, kRestX, kRestY, 0, 450, 359, 2},
        DragCase{"NearSpoke3", 800, 600, kRestX, kRestY, 0, 450, 420, 3},
        DragCase{"Left", 800, 600, kRestX, kRestY, 0, 300, 300, 7},
        DragCase{"AboveRight", 800, 600, kRestX, kRestY, 0, 460, 278, 13},
        DragCase{"StraightUpNearSpoke11", 800, 600, kRestX, kRestY, 0, 420, 100, 11},
        // A quarter turn puts spoke 0 straight down.
        DragCase{"RotatedQuarter", 800, 600, kRestX, kRestY, 90, 400, 500, 0},
        DragCase{"RotatedBackwards", 800, 600, kRestX, kRestY, -720 - 90, 400, 100, 0},
        // A tall, narrow wobble makes spoke 3 steeper than at rest.
        DragCase{"Wobbled", 800, 600, 0.75, 1.0, 0, 450, 359, 2},
        DragCase{"WobbledWide", 800, 600, 1.0, 0.75, 0, 450, 420, 3},
        // A resized window steers round its own centre.
        DragCase{"ResizedRight", 1200, 400, kRestX, kRestY, 0, 700, 200, 0},
        DragCase{"ResizedLeft", 1200, 400, kRestX, kRestY, 0, 500, 201, 7},
        DragCase{"Centre", 800, 600, kRestX, kRestY, 0, 400, 300, 9},
        DragCase{"HalfPixelOffCentre", 1201, 401, kRestX, kRestY, 0, 601, 200, 12}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlayInput, PointerOnEveryDrawnSpokeSelectsThatLane) {
    // Put the pointer on the rim point of each spoke as drawn, for several
    // lane counts, shapes and turns; the lane under it must be chosen.
    const double shapes[][3] = {{kRestX, kRestY, 0}, {0.75, 1.0, 33.3}, {1.0, 0.75, -200.5}};
    // One press holds for the whole test, as nothing below releases the button.
    game.pressMouseButton();
    for (int lanes : {14, 15, 27, 40}) {
        game.laneCount = lanes;
        for (const auto& shape : shapes) {
            game.scaleX = shape[0];
            game.scaleY = shape[1];
            game.rotation = shape[2];
            for (int lane = 0; lane < lanes; ++lane) {
                // The spoke's angle before stretching, with the factor turning degrees into
                // radians.
                const double t = (shape[2] + lane * 360.0 / lanes) * 0.017453292519943295;
                // The same ellipse as the drawing: 200 pixels to the rim, widened 1.8 times
                // sideways. Lane 0 at rest lies at 400 + 0.965 * 360, which is about 747.
                const double x = 400 + std::cos(t) * shape[0] * 1.8 * 200;
                const double y = 300 + std::sin(t) * shape[1] * 200;
                // The pointer comes in whole pixels, so rounding moves it up to half a pixel on
                // each axis. At the rim, where neighbouring spokes are furthest apart, this is too
                // little to reach another lane.
                game.movePointer(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)),
                                 800, 600);
                EXPECT_EQ(game.playerLane, lane) << lanes << " lanes, rotation " << shape[2];
            }
        }
    }
}

// The pointer lies straight right of the centre, where a drag would choose lane 0, so a lane still
// at 5 shows that the motion was ignored. It is tried before any press here and again after a
// press and release, which must end the drag.
TEST_F(PlayInput, MotionWithoutButtonDoesNotSteer) {
    startPlaying();
    game.playerLane = 5;
    game.movePointer(500, 300, 800, 600);
    EXPECT_EQ(game.playerLane, 5);
    game.pressMouseButton();
    game.releaseMouseButton();
    game.movePointer(500, 300, 800, 600);
    EXPECT_EQ(game.playerLane, 5);
}
