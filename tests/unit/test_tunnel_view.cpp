/*
 * Draws the tunnel, the cannon and the shots into a display list and checks the recorded lines and
 * circles, so no window is needed. Lines are found by their index, which makes the drawing order
 * part of what is tested: wedge by wedge, first the spoke, then the ring segments from the inside
 * out, with the highlights and flicker lines mixed into the player's wedge. Expected positions
 * come from projectPolar with the same 800 by 600 projection that the drawing gets, or from plain
 * numbers.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "core/geometry.h"
#include "game_fixture.h"
#include "picture_values.h"
#include "view/display_list.h"
#include "view/polar.h"
#include "view/tunnel_view.h"

class TunnelView : public NewGame {
protected:
    // The projection is built from the game on this call, so a test has to set its fields first.
    // The game's own generator is passed along, since random colours and the flicker draw from it.
    DisplayList drawTunnelOnly() {
        DisplayList list;
        drawTunnel(game, projectionOf(game, 800, 600), game.random, list);
        return list;
    }

    const Vertex& lineStart(const DisplayList& list, std::size_t line) {
        return list.lineVertices().at(2 * line);
    }
    const Vertex& lineEnd(const DisplayList& list, std::size_t line) {
        return list.lineVertices().at(2 * line + 1);
    }

    // Lines per wedge: a spoke and rings + 1 segments; the player's wedge adds
    // rings + 1 highlight lines and three flicker lines.
    std::size_t wedgeStart(int wedge) const {
        // Holds only while all rings are visible, because a hidden ring drops its lines. With 5
        // rings and the player in lane 0, wedge 5 starts at 5 * 7 + 9 = 44; the player's own wedge
        // gets no extra, as its added lines come after its start.
        const std::size_t perWedge = 1 + game.ringCount + 1;
        const std::size_t extra = wedge > game.playerLane ? game.ringCount + 1 + 3 : 0;
        return wedge * perWedge + extra;
    }
};

TEST_F(TunnelView, FullTunnelCountsItsLines) {
    game.playerLane = 3;
    const DisplayList list = drawTunnelOnly();
    EXPECT_EQ(list.lineCount(), 107u);  // 14 spokes, 84 segments, 6 highlight, 3 flicker
    EXPECT_EQ(list.runs().size(), 1u);  // one batch

    int spokes = 0, segments = 0, white = 0;
    for (std::size_t line = 0; line < list.lineCount(); ++line) {
        const Color a = lineStart(list, line).color;
        if (a == Color{255, 0, 0, 32}) ++spokes;
        if (a == Color{255, 0, 0, 255}) ++segments;
        // Highlight alpha differs by ring and flicker alpha by pulse, so white lines are matched
        // on red, green and blue alone.
        if (a.r == 255 && a.g == 255 && a.b == 255) ++white;
    }
    EXPECT_EQ(spokes, 14);
    EXPECT_EQ(segments, 84);
    EXPECT_EQ(white, 9);
}

TEST_F(TunnelView, HiddenRingsDrawNoSegmentAndNoHighlight) {
    game.lanePattern = 2;  // all interior rings hidden for the first 20 ticks
    game.patternTick = 0;
    const DisplayList list = drawTunnelOnly();
    // Each of the 14 wedges keeps its spoke, the inner ring and the rim, which makes 42 lines. The
    // player's wedge adds two highlights for those two rings and the three flicker lines, 47 in
    // all.
    EXPECT_EQ(list.lineCount(), 14u * 3 + 2 + 3);
}

TEST_F(TunnelView, RedSchemeColours) {
    const DisplayList list = drawTunnelOnly();
    const std::size_t spoke = wedgeStart(5);
    EXPECT_EQ(lineStart(list, spoke).color, (Color{255, 0, 0, 32}));
    EXPECT_EQ(lineEnd(list, spoke).color, (Color{0, 0, 0, 255}));
    // Wedge 5 is not the player's, so its six segments follow the spoke without highlights in
    // between.
    for (std::size_t ring = 1; ring <= 6; ++ring) {
        EXPECT_EQ(lineStart(list, spoke + ring).color, (Color{255, 0, 0, 255}));
        EXPECT_EQ(lineEnd(list, spoke + ring).color, (Color{255, 0, 0, 255}));
    }
}

TEST_F(TunnelView, SchemeUsesTheLowByteOfEachChannel) {
    game.tunnelRed = 0x1234;
    game.tunnelGreen = -1;
    game.tunnelBlue = 0x7f00ff01;
    const DisplayList list = drawTunnelOnly();
    EXPECT_EQ(lineStart(list, 1).color, (Color{0x34, 0xff, 0x01, 255}));
}

TEST_F(TunnelView, RandomColoursDrawnInOrder) {
    game.randomColors = 1;
    game.playerLane = 13;  // keep the flicker out of wedge 0
    RandomGenerator reference(55);
    // Four vertices with three channels each: both ends of the first spoke, then both ends of the
    // first segment. The alpha is fixed and takes no draw.
    int draws[12];
    for (int& d : draws) d = reference.next();
    game.random.reseed(55);
    const DisplayList list = drawTunnelOnly();
    // The first of three successive draws is red, the next green, the third blue.
    const auto colorOf = [&](int first, std::uint8_t alpha) {
        return rgba(draws[first] & 0xFF, draws[first + 1] & 0xFF, draws[first + 2] & 0xFF, alpha);
    };
    EXPECT_EQ(lineStart(list, 0).color, colorOf(0, 32));   // spoke, inner end
    EXPECT_EQ(lineEnd(list, 0).color, colorOf(3, 255));    // spoke, outer end
    EXPECT_EQ(lineStart(list, 1).color, colorOf(6, 255));  // inner ring segment
    EXPECT_EQ(lineEnd(list, 1).color, colorOf(9, 255));
}

TEST_F(TunnelView, HighlightAlphasRiseTowardTheRim) {
    game.playerLane = 0;
    const DisplayList list = drawTunnelOnly();
    // Wedge 0: spoke, then per ring a segment followed by its highlight.
    const int alphas[] = {0, 51, 102, 153, 204, 255};
    for (int ring = 0; ring <= 5; ++ring) {
        const Color c = lineStart(list, 1 + 2 * ring + 1).color;
        EXPECT_EQ(c, rgba(255, 255, 255, alphas[ring])) << "ring " << ring;
    }
}

TEST_F(TunnelView, HighlightIsCentredOnThePlayersSpoke) {
    game.playerLane = 4;
    const DisplayList list = drawTunnelOnly();
    const std::size_t rimHighlight = wedgeStart(4) + 1 + 2 * 5 + 1;
    const double a = 360.0 / 14;
    const TunnelProjection p = projectionOf(game, 800, 600);
    // The highlight reaches half a lane to both sides of the spoke. For lane 4 of 14 that is from
    // 90 to about 115.7 degrees.
    const Point from = projectPolar(p, 200, 3.5 * a);
    const Point to = projectPolar(p, 200, 4.5 * a);
    EXPECT_NEAR(lineStart(list, rimHighlight).position.x, from.x, 1e-3);
    EXPECT_NEAR(lineStart(list, rimHighlight).position.y, from.y, 1e-3);
    EXPECT_NEAR(lineEnd(list, rimHighlight).position.x, to.x, 1e-3);
    EXPECT_NEAR(lineEnd(list, rimHighlight).position.y, to.y, 1e-3);
}

// Expected brightness by pulse phase in degrees. The rows fit a cosine: 128 + 80 * cos for the
// flicker alpha and 220 + 30 * cos for the shot's red, so phase 90 gives the middle values.
struct PulseCase {
    int pulsePhase;
    std::uint8_t flickerAlpha;
    std::uint8_t shotRed;
};

// WithParamInterface adds GetParam without bringing in a second test base class beside TunnelView.
class Pulse : public TunnelView, public ::testing::WithParamInterface<PulseCase> {};

TEST_P(Pulse, FlickerAndShotOutline) {
    const PulseCase& c = GetParam();
    game.pulsePhase = c.pulsePhase;
    // In the last lane the player's flicker lines close the tunnel, so they are the last three
    // lines of the list. Shots add circles and no lines.
    game.playerLane = 13;
    game.shots.push_back({2.0f, 3.0f});
    DisplayList list;
    const TunnelProjection p = projectionOf(game, 800, 600);
    drawTunnel(game, p, game.random, list);
    drawShots(game, p, list);
    const std::size_t flicker = list.lineCount() - 3;
    for (std::size_t line = flicker; line < list.lineCount(); ++line) {
        EXPECT_EQ(lineStart(list, line).color, (Color{255, 255, 255, c.flickerAlpha}));
    }
    ASSERT_EQ(list.circles().size(), 1u);
    EXPECT_EQ(list.circles()[0].outline, (Color{c.shotRed, 0, 0, 255}));
}

INSTANTIATE_TEST_SUITE_P(TunnelView, Pulse,
                         ::testing::Values(PulseCase{0, 208, 250}, PulseCase{180, 48, 190},
                                           PulseCase{90, 128, 220}));

TEST_F(TunnelView, FlickerLinesWanderAroundTheRim) {
    game.playerLane = 0;
    game.random.reseed(8);
    DisplayList list;
    drawTunnel(game, projectionOf(game, 800, 600), game.random, list);
    // The three flicker lines follow the rim highlight in wedge 0.
    const std::size_t first = 1 + 2 * 6;
    const TunnelProjection p = projectionOf(game, 800, 600);
    // The highlight of lane 0 starts half a lane before 0 degrees, at about -12.9, and the flicker
    // lines start around that rim point.
    const double half = 360.0 / 14 / 2;
    for (std::size_t line = first; line < first + 3; ++line) {
        const Point start = lineStart(list, line).position;
        const Point rim = projectPolar(p, 200, -half);
        // Offsets of -5 … 4 per line add up to at most 15 pixels of radius.
        EXPECT_NEAR(start.x, rim.x, 15 * 1.8 + 1);
        EXPECT_NEAR(start.y, rim.y, 16);
    }
}

TEST_F(TunnelView, CannonAtTheWrapIsWhereItIsAtZero) {
    DisplayList atZero, atWrap;
    const TunnelProjection p = projectionOf(game, 800, 600);
    game.cannonPos = 0;
    drawCannon(game, p, atZero);
    // The position may equal laneCount itself, one full turn away from 0, and must not be drawn a
    // lane off.
    game.cannonPos = game.laneCount;
    drawCannon(game, p, atWrap);
    ASSERT_EQ(atZero.circles().size(), 1u);
    const CircleItem& c = atZero.circles()[0];
    EXPECT_NEAR(c.position.x, atWrap.circles()[0].position.x, 1e-3);
    EXPECT_NEAR(c.position.y, atWrap.circles()[0].position.y, 1e-3);
    EXPECT_EQ(c.radius, 10.f);
    EXPECT_EQ(c.outline, (Color{255, 0, 0, 255}));
    // Centred on the inner ring at 0 degrees: 400 + 1.8 * 50 * scaleX.
    EXPECT_NEAR(c.position.x + 10, 400 + 1.8 * 50 * game.scaleX, 1e-3);
    EXPECT_NEAR(c.position.y + 10, 300, 1e-3);
}

struct ShotCase {
    float depth;
    float lane;
    double rotation;
};

class ShotsOnTheirSpokes : public TunnelView, public ::testing::WithParamInterface<ShotCase> {};

// A shot lies on its spoke: at the inner ring's radius plus its depth in rings.
TEST_P(ShotsOnTheirSpokes, CentreLiesOnTheSpoke) {
    const ShotCase& c = GetParam();
    game.rotation = c.rotation;
    game.shots.push_back({c.depth, c.lane});
    // Taken after the rotation is set, because the expected point below gets the rotation solely
    // through this projection.
    const TunnelProjection p = projectionOf(game, 800, 600);
    DisplayList list;
    drawShots(game, p, list);
    // Five rings span radius 50 to 200, 30 per ring, so a depth of 2.25 lies at 117.5. Depth 0 is
    // the inner ring and depth 5 the rim.
    const double radius = 50 + c.depth * (200 - 50) / 5.0;
    const Point expected = projectPolar(p, radius, c.lane * 360.0 / 14);
    ASSERT_EQ(list.circles().size(), 1u);
    const CircleItem& shot = list.circles()[0];
    EXPECT_EQ(shot.radius, 5.f);
    EXPECT_NEAR(shot.position.x + 5, expected.x, 1e-3);
    EXPECT_NEAR(shot.position.y + 5, expected.y, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(TunnelView, ShotsOnTheirSpokes,
                         ::testing::Values(ShotCase{0.5f, 0, 0}, ShotCase{5.0f, 0, 0},
                                           ShotCase{2.25f, 3, 0}, ShotCase{4.0f, 13, 45.5},
                                           ShotCase{0.0f, 7, -300}));

TEST_F(TunnelView, ShotAtTheRimMeetsTheRimPointOfItsSpoke) {
    game.shots.push_back({5.0f, 0.0f});
    const TunnelProjection p = projectionOf(game, 800, 600);
    DisplayList list;
    drawShots(game, p, list);
    // The rim reaches 400 + 347.37 at 0 degrees with the resting shape.
    EXPECT_NEAR(list.circles()[0].position.x + 5, 747.37, 0.01);
}
