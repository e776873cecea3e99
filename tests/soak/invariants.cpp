/*
 * Checks a game's state and a composed display list against fixed rules, and drives a game's input
 * for tests. Both checks walk their data in a set order and return text for the first broken rule,
 * so an empty string means that everything tested held. They take const references and change
 * nothing. Of the other functions, two change the game, through its wheel or its level fields, and
 * one only works out a pixel position.
 */
#include "invariants.h"

#include <cmath>
#include <sstream>

#include "core/geometry.h"

namespace {

std::string describe(const char* field, double value) {
    std::ostringstream out;
    // Seventeen significant digits tell any two doubles apart, so a value just past a bound does
    // not print as the bound itself.
    out.precision(17);
    out << field << " = " << value;
    return out.str();
}

bool finite(float v) { return std::isfinite(v); }

}  // namespace

std::string stateViolation(const Game& game) {
    const struct {
        const char* name;
        double value;
    } doubles[] = {
        {"scaleX", game.scaleX},           {"scaleY", game.scaleY},
        {"rotation", game.rotation},       {"rotationSpeed", game.rotationSpeed},
        {"innerRadius", game.innerRadius}, {"innerRadiusTarget", game.innerRadiusTarget},
        {"shotSpeed", game.shotSpeed},     {"fireInterval", game.fireInterval},
        {"cannonPos", game.cannonPos},     {"cannonTarget", game.cannonTarget},
    };
    // Finiteness comes first because a NaN compares false with everything: the range tests on
    // cannonPos and cannonTarget below would let it through.
    for (const auto& d : doubles) {
        if (!std::isfinite(d.value)) return describe(d.name, d.value);
    }

    // Both ends are allowed. The lane and ring counts are tested before the values that are
    // measured against them.
    if (game.laneCount < 14 || game.laneCount > 40) return describe("laneCount", game.laneCount);
    if (game.ringCount < 5 || game.ringCount > 20) return describe("ringCount", game.ringCount);
    if (game.playerLane < 0 || game.playerLane >= game.laneCount) {
        return describe("playerLane", game.playerLane) + " of " + std::to_string(game.laneCount);
    }
    // The position may equal laneCount while the target stops at the last lane: with 20 lanes a
    // cannonPos of 20 passes and a cannonTarget of 19.5 fails.
    if (game.cannonPos < 0 || game.cannonPos > game.laneCount) {
        return describe("cannonPos", game.cannonPos) + " of " + std::to_string(game.laneCount);
    }
    if (game.cannonTarget < 0 || game.cannonTarget > game.laneCount - 1) {
        return describe("cannonTarget", game.cannonTarget) + " of " +
               std::to_string(game.laneCount);
    }
    // A wrapped score or combo shows as a negative number on the HUD.
    if (game.score < 0) return describe("score", game.score);
    if (game.combo < 0) return describe("combo", game.combo);
    if (game.lives < 0) return describe("lives", game.lives);

    int index = 0;
    for (const Shot& shot : game.shots) {
        if (!finite(shot.depth) || shot.depth < 0 || shot.depth > game.ringCount) {
            return "shot " + std::to_string(index) + " " + describe("depth", shot.depth) + " of " +
                   std::to_string(game.ringCount) + " rings";
        }
        // A lane must be a whole number: with 20 lanes, 19 passes, while 7.5 and 20 fail.
        if (!finite(shot.lane) || shot.lane < 0 || shot.lane > game.laneCount - 1 ||
            shot.lane != std::floor(shot.lane)) {
            return "shot " + std::to_string(index) + " " + describe("lane", shot.lane) + " of " +
                   std::to_string(game.laneCount);
        }
        ++index;
    }
    return {};
}

std::string pictureViolation(const DisplayList& list) {
    const auto& vertices = list.lineVertices();
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        const Point p = vertices[i].position;
        if (!finite(p.x) || !finite(p.y)) {
            return "line vertex " + std::to_string(i) + " at (" + std::to_string(p.x) + ", " +
                   std::to_string(p.y) + ")";
        }
    }
    const auto& circles = list.circles();
    for (std::size_t i = 0; i < circles.size(); ++i) {
        const CircleItem& c = circles[i];
        if (!finite(c.position.x) || !finite(c.position.y) || !finite(c.radius)) {
            return "circle " + std::to_string(i) + " at (" + std::to_string(c.position.x) + ", " +
                   std::to_string(c.position.y) + ")";
        }
    }
    for (const RectItem& r : list.rects()) {
        if (!finite(r.size.x) || !finite(r.size.y)) return "veil size not finite";
    }
    // Runs must cover exactly what was added, in order and without gaps, or
    // the batches draw garbage.
    std::size_t covered[3] = {};
    for (const DisplayList::Run& run : list.runs()) {
        const auto kind = static_cast<std::size_t>(run.kind);
        // The bound on kind is tested first, as it guards the index into covered. Line runs of 4
        // and 6 vertices must start at 0 and 4, whatever runs of other kinds lie between them.
        if (kind > 2 || run.first != covered[kind] || run.count == 0) return "runs out of step";
        if (run.kind == DisplayList::Kind::Lines && run.count % 2 != 0) return "odd line run";
        covered[kind] += run.count;
    }
    // The loop cannot see items after the last run: 10 vertices with runs of 4 and 4 pass it and
    // fail here.
    if (covered[static_cast<int>(DisplayList::Kind::Lines)] != vertices.size() ||
        covered[static_cast<int>(DisplayList::Kind::Circle)] != circles.size() ||
        covered[static_cast<int>(DisplayList::Kind::Rect)] != list.rects().size()) {
        return "runs do not cover the list";
    }
    return {};
}

void steerToNearestShot(Game& game) {
    if (!game.started || game.shots.empty()) return;
    const Shot* nearest = &game.shots.front();
    for (const Shot& shot : game.shots) {
        // A greater depth is nearer the rim. On a tie the first shot in the list stays chosen.
        if (shot.depth > nearest->depth) nearest = &shot;
    }
    // The difference is not wrapped: from lane 1 to lane 18 the wheel gets 17, even where going
    // left is shorter.
    game.moveWheel(static_cast<int>(nearest->lane) - game.playerLane);
}

void pointerOnLane(const Game& game, int lane, unsigned width, unsigned height, int& x, int& y) {
    // The offset from the centre, as the rules see a spoke; the centre is
    // added in double so that a wide window loses no precision.
    const ScreenPoint p =
        project(projectionOf(game, 0.0, 0.0), 1000.0, lane * laneStep(game.laneCount));
    // Halving in double keeps the half pixel of an odd size: a width of 321 has its centre at
    // 160.5.
    x = static_cast<int>(std::lround(width * 0.5 + p.x));
    y = static_cast<int>(std::lround(height * 0.5 + p.y));
}

void forceLevelUp(Game& game) {
    // The level is raised and its shot count cleared before levelUp() runs, so that call works
    // with the new level's number.
    game.level += 1;
    game.shotsThisLevel = 0;
    game.levelUp();
}
