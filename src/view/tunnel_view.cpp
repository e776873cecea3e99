/*
 * Turns the game's state into lines and circles of a display list, reading the game but leaving it
 * unchanged. drawTunnel goes round the wedges: it draws a wedge's left spoke, then hands both its
 * sides to drawLaneSegments, which steps from the inner ring to the rim and calls drawHighlight in
 * the player's wedge. Colours and flicker come from the caller's random generator, so the order
 * and number of draws here decide what that generator gives afterwards. drawCannon and drawShots
 * place circles with the same lane step and take no random numbers.
 */
#include "view/tunnel_view.h"

#include <cstdint>

#include "core/game_math.h"
#include "core/geometry.h"

namespace {

constexpr double kPi = 3.141592653589793;

// The scheme's colour: the low byte of each channel the levels chose.
Color tunnelColor(const Game& game, std::uint8_t alpha) {
    // A channel above 255 wraps round instead of stopping at full: 300 gives 300 - 256 = 44.
    return {static_cast<std::uint8_t>(game.tunnelRed & 0xFF),
            static_cast<std::uint8_t>(game.tunnelGreen & 0xFF),
            static_cast<std::uint8_t>(game.tunnelBlue & 0xFF), alpha};
}

// The highlight is centred on the player's spoke, half a lane to either side
// of it: the directions of its two ends.
struct HighlightSides {
    // Directions only: the radii come from the ring being drawn, so one pair serves the whole
    // wedge.
    SpokeDirection left;
    SpokeDirection right;
};

// Both ends move back by half a lane, which centres the span on the left angle. With 8 lanes half
// is 22.5, so ends at 90 and 135 become 67.5 and 112.5, centred on 90.
HighlightSides highlightSides(const Game& game, const TunnelProjection& projection,
                              double leftAngle, double rightAngle) {
    // 360.0 keeps the division from being done in whole numbers.
    const double half = 360.0 / game.laneCount * 0.5;
    return {directionOf(projection, leftAngle - half), directionOf(projection, rightAngle - half)};
}

// The white highlight of the player's lane at one ring, and at the rim the
// three lines that flicker round it.
void drawHighlight(const Game& game, const TunnelProjection& projection,
                   const HighlightSides& sides, PolarVertex p, PolarVertex q, double ring,
                   RandomGenerator& random, DisplayList& list) {
    // Clear at the inner ring and solid at the rim: with 10 rings, ring 5 gives 127.5, cut to 127.
    const auto alpha = static_cast<std::uint8_t>(ring / game.ringCount * 255);
    p.color = q.color = Color{255, 255, 255, alpha};
    const SpokeDirection& left = sides.left;
    const SpokeDirection& right = sides.right;
    drawPolarLine(list, {p, left}, {q, right}, projection);
    // The ring is counted in whole steps, which a double holds exactly, so comparing for equality
    // is sound here.
    if (ring != game.ringCount) return;

    // The cosine's range of -1 to 1 becomes 48 to 208, which stays inside a byte.
    const auto flicker = static_cast<std::uint8_t>(pulseCosine(game.pulsePhase) * 80 + 128);
    for (int line = 0; line < 3; ++line) {
        // The shifts add up, each line starting from the radii of the one before. p and q are
        // copies, so the caller's ring is not moved.
        p.radius += random.next() % 10 - 5;
        q.radius += random.next() % 10 - 5;
        p.color = q.color = Color{255, 255, 255, flicker};
        drawPolarLine(list, {p, left}, {q, right}, projection);
    }
}

// The ring segments of one wedge, between its left and right spokes.
void drawLaneSegments(const Game& game, const TunnelProjection& projection,
                      const PolarVertex& innerLeft, const PolarVertex& outerLeft,
                      const PolarVertex& innerRight, const PolarVertex& outerRight, int wedge,
                      RandomGenerator& random, DisplayList& list) {
    // Each side has its own step because the rim's radius can differ from spoke to spoke. From 20
    // to 220 over 10 rings the step is 20, which puts ring 5 at 120.
    const double stepLeft = (outerLeft.radius - innerLeft.radius) / game.ringCount;
    const double stepRight = (outerRight.radius - innerRight.radius) / game.ringCount;
    const SpokeDirection left = directionOf(projection, innerLeft.angle);
    const SpokeDirection right = directionOf(projection, innerRight.angle);
    const bool playersWedge = game.playerLane == wedge;
    // The empty sides of other wedges are not read, as the same flag guards the call to
    // drawHighlight.
    const HighlightSides sides =
        playersWedge ? highlightSides(game, projection, innerLeft.angle, innerRight.angle)
                     : HighlightSides{};
    // Both ends are included: 10 rings give 11 passes, 0 to 10.
    for (double ring = 0; ring <= game.ringCount; ring += 1) {
        const bool shown = ring == 0 || ring == game.ringCount ||
                           game.segmentVisible(static_cast<int>(ring));
        // A hidden ring leaves before the random colours are drawn, so which rings are visible
        // also changes the random sequence.
        if (!shown) continue;
        PolarVertex p{innerLeft.radius + stepLeft * ring, innerLeft.angle, {}};
        PolarVertex q{innerRight.radius + stepRight * ring, innerRight.angle, {}};
        if (game.randomColors != 0) {
            randomizeColor(p.color, random);
            randomizeColor(q.color, random);
            // Set after both colours, so that the segment is opaque whatever randomizeColor put in
            // alpha.
            p.color.a = q.color.a = 255;
        } else {
            p.color = q.color = tunnelColor(game, 255);
        }
        drawPolarLine(list, {p, left}, {q, right}, projection);
        if (playersWedge) drawHighlight(game, projection, sides, p, q, ring, random, list);
    }
}

}  // namespace

// The highlight's flicker and the shots' red both use this, so they brighten and dim in step:
// phase 0 gives 1, phase 180 gives -1.
double pulseCosine(int pulsePhase) { return gameMath::cos(pulsePhase * kPi / 180); }

void drawTunnel(const Game& game, const TunnelProjection& projection, RandomGenerator& random,
                DisplayList& list) {
    // Without lanes no random number is drawn either, and highlightSides is kept from dividing by
    // zero.
    if (game.laneCount < 1) return;
    const double step = laneStep(game.laneCount);
    for (int wedge = 0; wedge < game.laneCount; ++wedge) {
        PolarVertex innerLeft{game.innerRadius, wedge * step, {}};
        PolarVertex outerLeft{outerRadius(game, wedge), wedge * step, {}};
        if (game.randomColors != 0) {
            randomizeColor(innerLeft.color, random);
            randomizeColor(outerLeft.color, random);
        } else {
            innerLeft.color = tunnelColor(game, 32);
        }
        // The spoke fades from the inner ring into the dark at the rim.
        innerLeft.color.a = 32;
        outerLeft.color.a = 255;
        const SpokeDirection spoke = directionOf(projection, innerLeft.angle);
        drawPolarLine(list, {innerLeft, spoke}, {outerLeft, spoke}, projection);

        const PolarVertex innerRight{game.innerRadius, (wedge + 1) * step, {}};
        // The last wedge asks for the lane numbered laneCount, one past the last, so outerRadius
        // has to accept that index.
        const PolarVertex outerRight{outerRadius(game, wedge + 1), (wedge + 1) * step, {}};
        drawLaneSegments(game, projection, innerLeft, outerLeft, innerRight, outerRight, wedge,
                         random, list);
    }
}

void drawCannon(const Game& game, const TunnelProjection& projection, DisplayList& list) {
    constexpr float kRadius = 10.f;
    const double angle = laneStep(game.laneCount) * game.cannonPos;
    // The cannon sits on the inner ring, its position counted in lane steps from angle 0.
    const Point centre = projectPolar(projection, game.innerRadius, angle);
    // The circle is given by the corner of the square around it: a centre at (100, 100) gives (90,
    // 90).
    list.addCircle({centre - Point{kRadius, kRadius}, kRadius, kRed});
}

void drawShots(const Game& game, const TunnelProjection& projection, DisplayList& list) {
    constexpr float kRadius = 5.f;
    const double step = laneStep(game.laneCount);
    // Pulses between 190 and 250, inside a byte.
    const auto red = static_cast<std::uint8_t>(pulseCosine(game.pulsePhase) * 30 + 220);
    for (const Shot& shot : game.shots) {
        // A shot runs along its own spoke, at the ring radius of its depth.
        const double radius =
            ringRadius(game.innerRadius, outerRadius(game, shot.lane), game.ringCount, shot.depth);
        const Point centre = projectPolar(projection, radius, shot.lane * step);
        list.addCircle({centre - Point{kRadius, kRadius}, kRadius, Color{red, 0, 0, 255}});
    }
}
