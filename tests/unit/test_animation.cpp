/*
 * Drives the game's animation one frame at a time: a test sets up a new game, calls one update
 * method a known number of times and reads the fields back. State carries over between calls
 * within a test, so their order matters there, but GoogleTest builds a fresh fixture for each
 * test. The geometry tests need no game: they give fixed numbers to free functions that turn lanes
 * and rings into sectors, radii and screen points.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/game.h"
#include "core/geometry.h"
#include "game_fixture.h"

using Animation = NewGame;

// The expected scales are 7/8 + cos(44°)/8 across and 7/8 + sin(44°)/8 down. Five frames show that
// neither they nor the phase creep.
TEST_F(Animation, WobbleRestsAtFortyFourDegreesWhileOff) {
    for (int frame = 0; frame < 5; ++frame) {
        game.updateWobble();
        EXPECT_EQ(game.scaleX, 0.9649174750423314);
        EXPECT_EQ(game.scaleY, 0.9618322963073747);
        EXPECT_EQ(game.wobblePhase, 44);
    }
}

TEST_F(Animation, WobbleRunsOnceEnabled) {
    game.enableWobble();
    // Scales come from the phase before it advances by 2, so this frame still shows 44 degrees
    // while the phase already reads 46.
    game.updateWobble();
    EXPECT_NEAR(game.scaleX, 0.9649174750423314, 1e-15);
    EXPECT_NEAR(game.scaleY, 0.9618322963073747, 1e-15);
    EXPECT_EQ(game.wobblePhase, 46);

    // 358 + 2 is a full turn and is stored as 0. The next call then shows phase 0: 7/8 + 1/8 = 1
    // across and 7/8 down.
    game.wobblePhase = 358;
    game.updateWobble();
    EXPECT_EQ(game.wobblePhase, 0);
    game.updateWobble();
    EXPECT_DOUBLE_EQ(game.scaleX, 1.0);
    EXPECT_DOUBLE_EQ(game.scaleY, 0.875);
    game.wobblePhase = 90;
    game.updateWobble();
    EXPECT_NEAR(game.scaleX, 0.875, 1e-12);
    EXPECT_DOUBLE_EQ(game.scaleY, 1.0);
}

struct EaseCase {
    double target;
    std::vector<double> radii;  // after each frame, from 50
};

// Animation already brings in testing::Test, so the parameter comes from WithParamInterface;
// TestWithParam would add a second Test base.
class InnerRadiusEasing : public Animation, public ::testing::WithParamInterface<EaseCase> {};

TEST_P(InnerRadiusEasing, OnePixelPerFrame) {
    const EaseCase& c = GetParam();
    game.setInnerRadiusTarget(c.target);
    for (double expected : c.radii) {
        game.easeInnerRadius();
        EXPECT_EQ(game.innerRadius, expected);
    }
}

// Steps are whole pixels, so a target of 50.5 is never met and the radius swings between 51 and
// 50. A whole target is reached and held.
INSTANTIATE_TEST_SUITE_P(Animation, InnerRadiusEasing,
                         ::testing::Values(EaseCase{50.5, {51, 50, 51, 50}}, EaseCase{50, {50, 50}},
                                           EaseCase{47, {49, 48, 47, 47}},
                                           EaseCase{70, [] {
                                                        std::vector<double> r;
                                                        for (int i = 51; i <= 70; ++i) r.push_back(i);
                                                        r.insert(r.end(), {70, 70});
                                                        return r;
                                                    }()}));

TEST_F(Animation, RotationIsNeverWrapped) {
    game.setRotationSpeed(8.9);
    for (int i = 0; i < 100; ++i) game.rotateForward();
    // 100 steps of 8.9 make 890, and 300 steps back take off 2670. The tolerance absorbs the
    // rounding of repeated addition.
    EXPECT_NEAR(game.rotation, 890, 1e-9);
    for (int i = 0; i < 300; ++i) game.rotateBackward();
    EXPECT_NEAR(game.rotation, -1780, 1e-9);
}

TEST_F(Animation, PulseWrapsAtAFullTurn) {
    for (int i = 0; i < 36; ++i) game.advancePulse();
    EXPECT_EQ(game.pulsePhase, 0);
    game.advancePulse();
    EXPECT_EQ(game.pulsePhase, 10);
}

TEST(Geometry, LaneStepAndSectors) {
    EXPECT_NEAR(laneStep(14), 25.714285714285715, 1e-12);
    // There are 40 sectors to a turn: lane 1 of 14 falls at 40 / 14 = 2.86, cut down to 2.
    EXPECT_EQ(sectorOf(1, 14), 2);
    EXPECT_EQ(sectorOf(7, 14), 20);
    for (int lanes = 14; lanes <= 40; ++lanes) {
        // One lane past the last is a whole turn, accepted either as sector 0 or as the last
        // sector, 39.
        const int rightEdge = sectorOf(lanes, lanes);
        EXPECT_TRUE(rightEdge == 0 || rightEdge == 39) << lanes;
        for (int lane = 0; lane < lanes; ++lane) {
            EXPECT_GE(sectorOf(lane, lanes), 0);
            EXPECT_LT(sectorOf(lane, lanes), 40);
        }
    }
}

TEST(Geometry, RingRadius) {
    EXPECT_DOUBLE_EQ(ringRadius(50, 200, 5, 0), 50);
    EXPECT_DOUBLE_EQ(ringRadius(50, 200, 5, 5), 200);
    // Radii are spaced evenly and the ring may be a fraction: 50 + 150 * 2.5 / 5 = 125.
    EXPECT_DOUBLE_EQ(ringRadius(50, 200, 5, 2.5), 125);
}

struct ProjectionCase {
    double radius, angle, scaleX, scaleY, rotation;
    float x, y;
    float tolerance;
};

class Projection : public ::testing::TestWithParam<ProjectionCase> {};

TEST_P(Projection, LandsOnScreen) {
    const ProjectionCase& c = GetParam();
    const ScreenPoint p =
        project(TunnelProjection{c.scaleX, c.scaleY, c.rotation, 800, 600}, c.radius, c.angle);
    EXPECT_NEAR(p.x, c.x, c.tolerance);
    EXPECT_NEAR(p.y, c.y, c.tolerance);
}

// Horizontal distances are stretched by 1.8: radius 200 at angle 0 gives x = 400 + 360 = 760, but
// at 90 degrees y = 300 + 200 = 500. Rotation is added before the stretch, or the last case would
// land at y = 660.
INSTANTIATE_TEST_SUITE_P(
    Geometry, Projection,
    ::testing::Values(ProjectionCase{200, 0, 1, 1, 0, 760, 300, 1e-4f},
                      ProjectionCase{200, 90, 1, 1, 0, 400, 500, 1e-4f},
                      ProjectionCase{0, 33, 1, 1, 0, 400, 300, 0},
                      ProjectionCase{200, 0, 0.9649174750423314, 0.9618322963073747, 0, 747.37f,
                                     300, 0.01f},
                      ProjectionCase{200, 180, 0.9649174750423314, 0.9618322963073747, 0, 52.63f,
                                     300, 0.01f},
                      ProjectionCase{200, 90, 0.9649174750423314, 0.9618322963073747, 0, 400,
                                     492.37f, 0.01f},
                      ProjectionCase{200, 270, 0.9649174750423314, 0.9618322963073747, 0, 400,
                                     107.63f, 0.01f},
                      // Rotation turns the whole figure.
                      ProjectionCase{200, 0, 1, 1, 90, 400, 500, 1e-4f}));
