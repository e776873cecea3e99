#pragma once

#include <cstdint>
#include <vector>

// What reached the rules before one frame: play starting from the title, and
// the lane the player moved to (by keys, the wheel, a drag or a pad alike).
struct FrameInput {
    static constexpr int kNoSteer = -1;
    bool start = false;
    int lane = kNoSteer;

    [[nodiscard]] bool quiet() const { return !start && lane == kNoSteer; }
};

// Where a game began: with the session, just after its first reset, or at the
// game over of the game before, whose frame still draws its picture and ends
// before the new game's first frame.
enum class ReplayStart : std::uint8_t { AtLaunch = 0, AtGameOver = 1 };

// How the game ended: its last life lost, or the player quit (Escape).
enum class ReplayEnd : std::uint8_t { GameOver = 0, Quit = 1 };

struct GameVersion {
    std::uint8_t major = 0;
    std::uint8_t minor = 0;
    std::uint8_t patch = 0;
};

// One game from the reset that began it to its end: enough to play it again
// from the seed alone, and what it reached, to tell a real replay from a
// damaged one.
struct Replay {
    GameVersion gameVersion;
    std::uint32_t seed = 0;
    std::uint64_t drawnBefore = 0;  // numbers the generator gave since the seed, before the reset
    ReplayStart start = ReplayStart::AtLaunch;
    // The frames' input as the file holds it (see ReplayInputs): a long game
    // of quiet frames stays as small in memory as on disk.
    std::uint64_t frameCount = 0;
    std::vector<std::uint8_t> inputs;
    ReplayEnd end = ReplayEnd::GameOver;
    std::uint32_t finalScore = 0;
    std::uint32_t finalLevel = 0;
    std::uint64_t digest = 0;  // of the state after every frame's rules, chained
};

// The game's pace, and the longest game a replay may hold: a day of play.
inline constexpr std::uint32_t kFramesPerSecond = 20;
inline constexpr std::uint64_t kMostReplayFrames = 24ULL * 60 * 60 * kFramesPerSecond;
