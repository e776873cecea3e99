#include "determinism/determinism_games.h"

namespace {

// A player who never gives up reaches level 30 after about 14,100 frames of
// play and level 43 after 20,000; one who gives up loses within about 900
// frames, and the session's next game starts after its title frames.
constexpr long kNever = 1000000;

const std::vector<ScriptedGame> kGames = {
    // seed, steering, title frames, gives up at, frames of the session, looks away every

    // Long games past level 30, some lost there and followed by another.
    {1, Steering::Keys, 20, kNever, 15000, 0},
    {2, Steering::Wheel, 0, kNever, 16000, 0},
    {3, Steering::Drag, 45, kNever, 17000, 0},
    {4, Steering::Keys, 5, kNever, 18500, 41},
    {5, Steering::Wheel, 12, kNever, 20500, 97},
    {6, Steering::Drag, 30, kNever, 22000, 53},
    {7, Steering::Keys, 60, 14600, 17000, 0},
    {8, Steering::Wheel, 1, 15200, 17500, 0},
    {9, Steering::Drag, 8, 15000, 18000, 0},
    {2026121901u, Steering::Keys, 33, 16000, 19000, 29},
    {2026121902u, Steering::Drag, 3, 17000, 18500, 0},
    {4294967295u, Steering::Wheel, 25, 14800, 16500, 0},

    // Games given up early, one after another in the same session.
    {10, Steering::Keys, 20, 0, 3000, 0},
    {11, Steering::Wheel, 0, 0, 2500, 0},
    {12, Steering::Drag, 40, 0, 2800, 0},
    {13, Steering::Keys, 10, 300, 4500, 0},
    {14, Steering::Wheel, 15, 300, 4000, 0},
    {15, Steering::Drag, 2, 300, 5000, 0},
    {16, Steering::Keys, 50, 900, 6000, 7},
    {17, Steering::Wheel, 7, 900, 5500, 11},
    {18, Steering::Drag, 19, 900, 6500, 13},
    {19, Steering::Keys, 0, 1500, 7000, 0},
    {20, Steering::Wheel, 90, 1500, 6000, 0},
    {21, Steering::Drag, 1, 1500, 7500, 0},

    // Games in the first levels, lost or quit while shots are in flight.
    {100, Steering::Keys, 20, 2500, 4000, 0},
    {101, Steering::Wheel, 20, 3000, 3500, 0},
    {102, Steering::Drag, 20, 3500, 5200, 0},
    {103, Steering::Keys, 4, 4000, 6000, 5},
    {104, Steering::Wheel, 4, 4500, 7000, 3},
    {105, Steering::Drag, 4, 5000, 8000, 17},
    {106, Steering::Keys, 70, 5500, 6100, 0},
    {107, Steering::Wheel, 9, 6000, 9000, 0},
    {108, Steering::Drag, 9, 6500, 7400, 0},
    {109, Steering::Keys, 9, 7000, 10000, 0},
    {110, Steering::Wheel, 36, 8000, 8500, 31},
    {111, Steering::Drag, 36, 9000, 10500, 0},
    {112, Steering::Keys, 0, 10000, 11500, 0},
    {113, Steering::Drag, 0, 11000, 12500, 0},

    // Short sessions: quit on the title, quit at the first frames of play.
    {200, Steering::Keys, 100, kNever, 60, 0},
    {201, Steering::Drag, 100, kNever, 100, 0},
    {202, Steering::Wheel, 0, kNever, 1, 0},
    {203, Steering::Keys, 0, kNever, 2, 0},
    {204, Steering::Drag, 30, kNever, 32, 0},
    {205, Steering::Wheel, 30, kNever, 400, 0},

    // Seeds from all over the generator's range, a minute or two each.
    {0, Steering::Keys, 20, 1200, 2400, 0},
    {65535, Steering::Drag, 20, kNever, 2400, 0},
    {2147483647u, Steering::Wheel, 20, 1800, 3600, 0},
    {2147483648u, Steering::Keys, 20, kNever, 3600, 0},
    {3000000019u, Steering::Drag, 20, 600, 3000, 0},
    {1766016000u, Steering::Wheel, 30, kNever, 4800, 0},
    {123456789, Steering::Drag, 11, 2000, 4800, 2},
    {987654321, Steering::Keys, 11, kNever, 4800, 67},
};

}  // namespace

const std::vector<ScriptedGame>& determinismGames() { return kGames; }
