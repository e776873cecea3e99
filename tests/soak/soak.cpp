// Plays a long game with seeded random input and checks the game's rules and
// its picture after every input and every frame. Usage:
//   zelmur_soak [frames] [seed]
// The run alternates phases: wild input of every kind, a perfect player who
// climbs the levels, forced level-ups that reach the most lanes and rings,
// and idle stretches that lose every life and end the game.
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "core/game.h"
#include "core/headless.h"
#include "invariants.h"
#include "view/display_list.h"
#include "view/frame.h"

namespace {

constexpr long kDefaultFrames = 50000;
constexpr std::uint64_t kDefaultSeed = 20250611;
// Frames for a shot at the slowest speed to cross the deepest tunnel.
constexpr long kWarmUpFrames = 500;

// The order is shared: a phase's value indexes kPhaseNames and Stats::phaseFrames, and report()
// prints the frame counts in the same order.
enum class Phase { Wild, Perfect, Climb, Idle };
const char* const kPhaseNames[] = {"wild", "perfect", "climb", "idle"};

// Phases draw a steering by casting a number from 0 to 2, so the values must stay contiguous from
// zero and that range must grow with them.
enum class Steering { Wheel, Arrows, Drag };

// Totals for the closing report. No check reads them, so they have no say in whether the run
// passes.
struct Stats {
    int highestLevel = 0;
    int mostLanes = 0;
    int mostRings = 0;
    long gameOvers = 0;
    long catches = 0;
    long forcedLevels = 0;
    long resizes = 0;
    int longestCombo = 0;
    long phaseFrames[4] = {};
};

// One run over a single game. run() hands input() and afterRules() to runFrames as callbacks; they
// share the phase, the window size and the combo noted before the input. rng_ chooses the input,
// while the game keeps a generator of its own. The first broken rule ends the process through
// fail(), so code after a check can rely on the rule having held.
class Soak {
  public:
    Soak(long frames, std::uint64_t seed) : frames_(frames), seed_(seed), rng_(seed) {}

    int run() {
        // The game's generator takes the low 32 bits of the seed and rng_ takes all 64. Seeds 1
        // and 4294967297 thus start the game's random numbers alike but give different input.
        game_.random.reseed(static_cast<std::uint32_t>(seed_));
        game_.reset();
        // The fresh game is checked before any input, so that a bad starting state is not blamed
        // on the first frame.
        check("reset");
        runFrames(
            game_, frames_, [this](Game&, long frame) { input(frame); },
            [this](const Game&, const FrameEvents& events, long frame) {
                afterRules(events, frame);
            });
        // input() checks what the frame before it left behind, and no input follows the last
        // frame, so its finish is checked here.
        frame_ = frames_;
        check("last frame");
        report();
        return 0;
    }

  private:
    // ----- checks -------------------------------------------------------

    [[noreturn]] void fail(const std::string& what, const char* when) {
        // The seed and the frame are what a rerun needs: the same seed, with enough frames to get
        // as far.
        std::printf(
            "soak: FAILED at frame %ld (seed %llu, %s phase, window %ux%u, level %d) "
            "after %s: %s\n",
            frame_, static_cast<unsigned long long>(seed_), kPhaseNames[static_cast<int>(phase_)],
            width_, height_, game_.level, when, what.c_str());
        std::printf("0 passed, 1 failed\n");
        std::fflush(stdout);
        std::exit(1);
    }

    // Called after each action rather than once a frame, so that the text in `when` names the
    // action that broke the rule.
    void check(const char* when) {
        const std::string what = stateViolation(game_);
        if (!what.empty()) fail(what, when);
    }

    // ----- random helpers -----------------------------------------------

    long uniform(long lo, long hi) { return std::uniform_int_distribution<long>(lo, hi)(rng_); }
    // The standard fixes the output of mt19937_64 but not how the distributions use it, so a seed
    // is sure to repeat its run only with the same standard library.
    bool chance(double p) { return std::bernoulli_distribution(p)(rng_); }
    // Keeps the low 32 bits of a 64-bit draw, which reaches every int: 0xFFFFFFFF becomes -1.
    int anyInt() { return static_cast<int>(static_cast<std::uint32_t>(rng_())); }

    // Draws a delta meant to strain the wrapping of lanes. Two of the eight draws fall to the
    // default, any int at all. The products stay well inside int, since laneCount is at most 40:
    // 50000 * 40 is 2000000.
    int wheelDelta() {
        const long lanes = game_.laneCount;
        switch (uniform(0, 7)) {
            case 0:
                return static_cast<int>(uniform(-3, 3));
            case 1:
                return static_cast<int>(uniform(-1, 1) * 120);  // some wheels step by 120
            case 2: {
                // INT_MIN has no positive counterpart in int, so code that negates a delta or adds
                // the player's lane to it meets its worst case here.
                const int extremes[] = {INT_MIN, INT_MIN + 1, INT_MAX, INT_MAX - 1};
                return extremes[uniform(0, 3)];
            }
            case 3:
                // Whole turns of the tunnel, large but exact multiples of the lane count.
                return static_cast<int>(uniform(-50000, 50000) * lanes);
            case 4:
                // Whole turns and at most one lane more or less, to land on either side of a wrap.
                return static_cast<int>(uniform(-1000, 1000) * lanes + uniform(-1, 1));
            case 5:
                return static_cast<int>(uniform(-lanes, lanes));
            default:
                return anyInt();
        }
    }

    // Two of the six draws fall to the default, so about a third of the pointer moves lie in the
    // window and the rest test odd places.
    void pointerTarget(int& x, int& y) {
        switch (uniform(0, 5)) {
            case 0:  // the exact centre: no direction, the lane stays
                x = static_cast<int>(width_ / 2);
                y = static_cast<int>(height_ / 2);
                break;
            case 1:  // far outside the window
                // The bounds stay under INT_MAX, 2147483647, so the casts keep the value.
                x = static_cast<int>(uniform(-2000000000L, 2000000000L));
                y = static_cast<int>(uniform(-2000000000L, 2000000000L));
                break;
            case 2: {
                const int extremes[] = {INT_MIN, -1, 0, INT_MAX};
                x = extremes[uniform(0, 3)];
                y = extremes[uniform(0, 3)];
                break;
            }
            case 3:
                x = anyInt(), y = anyInt();
                break;
            default:  // anywhere in the window, edges included
                // uniform() includes both ends: at a width of 800, x can be 800, one past the last
                // pixel column. A window of width 0 gives the range 0 to 0, which is still valid.
                x = static_cast<int>(uniform(0, width_));
                y = static_cast<int>(uniform(0, height_));
                break;
        }
    }

    // Only the stored size changes. The game learns of it through the next pointer move, and the
    // picture through the next composeFrame. Half of the ten draws give ordinary windows, the
    // other half extremes.
    void resize() {
        ++stats_.resizes;
        switch (uniform(0, 9)) {
            case 0:
                // A window without area: a coordinate divided by its size would turn infinite or
                // NaN, which pictureViolation reports.
                width_ = height_ = 0;
                break;
            case 1:
                width_ = height_ = 1;
                break;
            case 2:
                width_ = static_cast<unsigned>(uniform(0, 40));
                height_ = static_cast<unsigned>(uniform(0, 40));
                break;
            case 3:
                width_ = height_ = 65535;
                break;
            case 4:
                width_ = chance(0.5) ? 65535 : 1;
                // The height follows from the width just drawn, so one side is 65535 and the other
                // 1, the most stretched shapes either way.
                height_ = width_ == 1 ? 65535 : 1;
                break;
            case 5:
                width_ = static_cast<unsigned>(uniform(0, 65535));
                height_ = static_cast<unsigned>(uniform(0, 65535));
                break;
            default: {
                const unsigned sizes[][2] = {
                    {800, 600}, {640, 480}, {1920, 1080}, {321, 199}, {160, 1000}};
                const auto& s = sizes[uniform(0, 4)];
                width_ = s[0];
                height_ = s[1];
                break;
            }
        }
    }

    // ----- phases -------------------------------------------------------

    void nextPhase() {
        phaseAge_ = 0;
        // Weighted so that a run spends most of its time playing, and reaches
        // the high levels and the game over more than once.
        const long pick = uniform(0, 9);
        // Wild gets 4 draws in 10, Perfect 3, Climb 1 and Idle 2, but the lengths count as well.
        // Perfect averages 6500 frames and Wild 1600, so Perfect takes about 60 percent of a long
        // run.
        if (pick < 4) {
            phase_ = Phase::Wild;
            phaseLeft_ = uniform(200, 3000);
        } else if (pick < 7) {
            phase_ = Phase::Perfect;
            phaseLeft_ = uniform(1000, 12000);
            // One way of steering is kept for the whole phase. Wild and Idle do not use it, so
            // they leave the old value alone.
            steering_ = static_cast<Steering>(uniform(0, 2));
        } else if (pick < 8) {
            phase_ = Phase::Climb;
            phaseLeft_ = uniform(50, 400);
            steering_ = static_cast<Steering>(uniform(0, 2));
        } else {
            phase_ = Phase::Idle;
            phaseLeft_ = uniform(500, 6000);
        }
    }

    void input(long frame) {
        frame_ = frame;
        // This comes before a new phase is drawn, so a failure carries the name of the phase whose
        // frame caused it.
        check("the last frame's finish");
        if (phaseLeft_ <= 0) nextPhase();
        --phaseLeft_;
        ++phaseAge_;
        // Noted before this frame's input and rules, for afterRules() to see whether the combo
        // fell during the frame.
        comboBefore_ = game_.combo;
        ++stats_.phaseFrames[static_cast<int>(phase_)];

        switch (phase_) {
            case Phase::Wild:
                wildInput();
                break;
            case Phase::Perfect:
                playPerfectly();
                break;
            case Phase::Climb:
                playPerfectly();
                // A level a frame, up to well past the last lane and ring.
                if (game_.level < 200) {
                    // The last forced step here goes from level 199 to 200. From then on the phase
                    // only plays.
                    forceLevelUp(game_);
                    ++stats_.forcedLevels;
                    check("a forced level-up");
                }
                break;
            case Phase::Idle:
                // No input at all, only a resize about once in 500 frames.
                if (chance(0.002)) resize();
                break;
        }
    }

    void wildInput() {
        // Up to four events land between two frames, so the rules also meet combinations such as a
        // press and a release within one frame.
        const long events = uniform(0, 4);
        for (long i = 0; i < events; ++i) {
            const char* what = "";
            switch (uniform(0, 11)) {
                case 0:
                    game_.pressSpace(), what = "Space";
                    break;
                case 1:
                    game_.pressLeft(), what = "Left";
                    break;
                case 2:
                    game_.pressRight(), what = "Right";
                    break;
                case 3:
                case 4:
                    game_.moveWheel(wheelDelta()), what = "a wheel move";
                    break;
                case 5:
                    game_.pressMouseButton(), what = "a button press";
                    break;
                case 6:
                    game_.releaseMouseButton(), what = "a button release";
                    break;
                case 7:
                case 8:
                case 9: {
                    int x = 0;
                    int y = 0;
                    pointerTarget(x, y);
                    game_.movePointer(x, y, width_, height_);
                    what = "a pointer move";
                    break;
                }
                case 10:
                    // The continue belongs to the for loop: it uses up the event and skips the
                    // check, as nothing happened. An event is a resize with chance 1/12 * 0.2, or
                    // 1 in 60; at two events a frame on average that is one in about 30 frames.
                    if (!chance(0.2)) continue;
                    resize();
                    what = "a resize";
                    break;
                default:
                    // Rarer still: 1/12 * 0.01 is 1 in 1200 events, about one in 600 wild frames.
                    if (!chance(0.01)) continue;
                    forceLevelUp(game_);
                    ++stats_.forcedLevels;
                    what = "a forced level-up";
                    break;
            }
            check(what);
        }
    }

    void playPerfectly() {
        // On the title the frame's input is the start alone; steering begins with the next frame.
        if (!game_.started) {
            game_.pressSpace();
            return;
        }
        if (chance(0.0005)) resize();
        // Without a shot there is no lane to reach, so the player stays put. The test also guards
        // front() below, which needs a non-empty list.
        if (game_.shots.empty()) return;
        // The same choice as in steerToNearestShot, the first shot on a tie included. If the two
        // differed, wheel steering could end on another lane than target and fail the check below.
        const Shot* nearest = &game_.shots.front();
        for (const Shot& shot : game_.shots) {
            if (shot.depth > nearest->depth) nearest = &shot;
        }
        const int target = static_cast<int>(nearest->lane);
        switch (steering_) {
            case Steering::Wheel:
                steerToNearestShot(game_);
                break;
            case Steering::Arrows: {
                // The short way round, one press per lane.
                const int lanes = game_.laneCount;
                // The % operator keeps the sign of its left side, hence the added lanes. With 20
                // lanes, from 18 to 2: -16 % 20 is -16, plus 20 is 4, so four presses right. From
                // 2 to 18 it is 16, so four presses left.
                const int ahead = ((target - game_.playerLane) % lanes + lanes) % lanes;
                for (int i = 0; i < std::min(ahead, lanes - ahead); ++i) {
                    // Exactly half way round, 10 of 20 lanes, goes right.
                    if (ahead <= lanes - ahead) {
                        game_.pressRight();
                    } else {
                        game_.pressLeft();
                    }
                }
                break;
            }
            case Steering::Drag: {
                // Pointing at a spoke far out takes exactly that spoke's lane,
                // however the tunnel is turned or squeezed and wherever the
                // window's centre lies.
                int x = 0;
                int y = 0;
                pointerOnLane(game_, target, width_, height_, x, y);
                // Pressed on every frame of a drag, since a wild phase may have left the button
                // up. Nothing in this method releases it.
                game_.pressMouseButton();
                game_.movePointer(x, y, width_, height_);
                // Tested apart from the check after the switch, so that the message can give the
                // pointer's position.
                if (game_.playerLane != target) {
                    fail("dragging to the spoke of lane " + std::to_string(target) + " at (" +
                             std::to_string(x) + ", " + std::to_string(y) + ") took lane " +
                             std::to_string(game_.playerLane),
                         "a drag");
                }
                break;
            }
        }
        // Each way of steering must arrive within this one frame; a turn spread over several
        // frames would fail here.
        if (game_.playerLane != target) {
            fail("steering to lane " + std::to_string(target) + " ended on lane " +
                     std::to_string(game_.playerLane),
                 "steering");
        }
        check("steering");
    }

    void afterRules(const FrameEvents& events, long frame) {
        frame_ = frame;
        // The state is checked before the picture, so a bad value in the game is reported as such
        // and not as a bad coordinate drawn from it.
        check("the rules");
        if (events.gameOver) {
            ++stats_.gameOvers;
            // By the time the event is seen, the game must be back on the title: not started, at
            // level 0 and with no shots.
            if (game_.started || game_.level != 0 || !game_.shots.empty()) {
                fail("a game over left a game in play", "the rules");
            }
        }
        for (const SoundCue& cue : events.cues) {
            if (cue.effect == SoundEffect::Catch) ++stats_.catches;
        }
        // Shots reach the rim one at a time, so a player who always turns to
        // the shot nearest the rim catches every one. Shots left over from
        // before the phase have had time to go once the phase is this old.
        if (phase_ == Phase::Perfect && phaseAge_ > kWarmUpFrames && game_.combo < comboBefore_) {
            // Only a fall counts; a combo that stays the same in a frame without a catch is fine.
            // A Perfect phase lasts at least 1000 frames and the test starts at its 501st, so one
            // that is not cut short by the run's end is tested for 500 frames or more.
            fail("the perfect player missed a shot (combo " + std::to_string(comboBefore_) +
                     " fell to " + std::to_string(game_.combo) + ")",
                 "the rules");
        }
        stats_.longestCombo = std::max(stats_.longestCombo, game_.combo);
        stats_.highestLevel = std::max(stats_.highestLevel, game_.level);
        stats_.mostLanes = std::max(stats_.mostLanes, game_.laneCount);
        stats_.mostRings = std::max(stats_.mostRings, game_.ringCount);

        // The composer is handed the game's own generator, so numbers drawn for the picture shift
        // those of later play. Leaving this call out can change what a seed plays.
        composeFrame(game_, game_.random, width_, height_, list_);
        const std::string what = pictureViolation(list_);
        if (!what.empty()) fail(what, "composing the frame");
    }

    void report() const {
        // Reached only when no check failed, as fail() does not return.
        std::printf(
            "soak: %ld frames, seed %llu: highest level %d, most lanes %d, most rings %d, "
            "longest combo %d, %ld game overs, %ld catches, %ld forced levels, %ld window sizes; "
            "frames wild %ld, perfect %ld, climb %ld, idle %ld\n",
            frames_, static_cast<unsigned long long>(seed_), stats_.highestLevel, stats_.mostLanes,
            stats_.mostRings, stats_.longestCombo, stats_.gameOvers, stats_.catches,
            stats_.forcedLevels, stats_.resizes, stats_.phaseFrames[0], stats_.phaseFrames[1],
            stats_.phaseFrames[2], stats_.phaseFrames[3]);
        // The whole run counts as one test, in the same form as the line that fail() prints.
        std::printf("1 passed, 0 failed\n");
    }

    const long frames_;
    const std::uint64_t seed_;
    std::mt19937_64 rng_;
    Game game_;
    DisplayList list_;
    unsigned width_ = 800;
    unsigned height_ = 600;
    long frame_ = 0;
    Phase phase_ = Phase::Wild;
    // Zero makes the first input() draw a phase, so the Wild set above only serves as a name for a
    // failure right after the reset.
    long phaseLeft_ = 0;
    long phaseAge_ = 0;
    int comboBefore_ = 0;
    Steering steering_ = Steering::Wheel;
    Stats stats_;
};

bool parse(const char* text, unsigned long long& value) {
    char* end = nullptr;
    // strtoull sets errno on overflow but does not clear it on success, so an old error would
    // otherwise reject a good number.
    errno = 0;
    value = std::strtoull(text, &end, 10);
    // Each test turns away one kind of text: a number too large, no digits at all, as in "",
    // trailing characters, as in "12x", and "-1", which strtoull would wrap to a huge value.
    return errno == 0 && end != text && *end == '\0' && text[0] != '-';
}

}  // namespace

int main(int argc, char** argv) {
    unsigned long long frames = kDefaultFrames;
    unsigned long long seed = kDefaultSeed;
    // The argument count is tested before each argument is read, and an absent one keeps its
    // default. The LONG_MAX bound protects the cast to long below. Zero frames are accepted and
    // leave just the checks after the reset and at the end.
    if (argc > 3 || (argc > 1 && !parse(argv[1], frames)) || (argc > 2 && !parse(argv[2], seed)) ||
        frames > static_cast<unsigned long long>(LONG_MAX)) {
        std::fprintf(stderr, "usage: %s [frames] [seed]\n", argv[0]);
        // Differs from the 1 of a broken rule, so a caller can tell bad arguments from a failed
        // run.
        return 2;
    }
    Soak soak(static_cast<long>(frames), seed);
    return soak.run();
}
