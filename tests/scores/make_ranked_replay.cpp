// Writes the replay of a whole game as the scores server ranks it: a
// scripted player's game from the launch of a session seeded with SEED,
// started at once and played to its game over (or quit with Escape).
//   zelmur_make_ranked_replay [--player keys|wheel|drag] [--frames N] [--quit]
//                             [--no-point] [--base64] SEED
//   zelmur_make_ranked_replay [options] -
// With SEED, the replay's bytes (or with --base64 one line of base64url
// without padding) on standard output. With "-", seeds are read from
// standard input, one a line, and each replay is written as a base64url line
// as soon as it is played, for a test that asks for a replay of each seed it
// is handed. --frames N: the player catches every shot it can for N frames of
// play, and on until it has scored, before it lets them by, so the game
// lasts at least N frames (it fails where the player loses before) and has
// points, as a ranked game must. --quit: the player presses Escape at frame
// N instead. --no-point: the player keeps out of every shot's way from the
// start, for a game over with no point, which the board refuses.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "core/game.h"
#include "core/replay.h"
#include "core/replay_format.h"
#include "core/replay_recorder.h"
#include "support/scripted_games.h"
#include "view/display_list.h"
#include "view/frame.h"

namespace {

struct Options {
    Steering steering = Steering::Keys;
    long frames = 0;
    bool quit = false;
    bool noPoint = false;
    bool base64 = false;
    std::string seed;
};

// The longest a game may run after its player gives up: every life and
// shield point lost at the slowest shots takes far fewer frames.
constexpr long kFramesToLose = 100000;

// Out of the way of the shot nearest the rim, so that none is caught.
void dodge(Game& game) {
    const auto deepest = std::max_element(
        game.shots.begin(), game.shots.end(),
        [](const Shot& a, const Shot& b) { return a.depth < b.depth; });
    if (deepest != game.shots.end() && static_cast<int>(deepest->lane) == game.playerLane) {
        game.pressLeft();
    }
}

// Plays as the platforms do (input, rules, picture, the frame's end) and
// stops at the first game's end, rather than playing a whole session.
std::optional<Replay> playRanked(std::uint32_t seed, const Options& options) {
    const ScriptedGame script{seed, options.steering, 0, options.noPoint ? 0 : options.frames, 0, 0};
    // The same player before its first point: it never gives up.
    const ScriptedGame unscored{seed, options.steering, 0, kFramesToLose * 2, 0, 0};
    const bool scoreFirst = !options.quit && !options.noPoint;
    Game game;
    ReplayRecorder recorder;
    recorder.launch(game, seed);
    DisplayList picture;
    for (long frame = 0; frame < options.frames + kFramesToLose; ++frame) {
        if (options.quit && frame == options.frames) return recorder.quit(game);
        if (options.noPoint && frame > 0) {
            dodge(game);
        } else {
            steerScripted(game, scoreFirst && game.score == 0 ? unscored : script, frame);
        }
        recorder.beforeRules(game);
        const FrameEvents events = game.update();
        std::optional<Replay> replay = recorder.afterRules(game, events);
        composeFrame(game, game.random, 800, 600, picture);
        game.finishFrame();
        if (replay) {
            // Lost before the frames asked for: not the game the test wants.
            if (replay->frameCount < static_cast<std::uint64_t>(options.frames) || options.quit ||
                (options.noPoint && replay->finalScore > 0)) {
                return std::nullopt;
            }
            return replay;
        }
    }
    return std::nullopt;
}

std::string base64url(const std::vector<std::uint8_t>& bytes) {
    static const char kDigits[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string text;
    text.reserve(bytes.size() * 4 / 3 + 3);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t left = bytes.size() - i;
        std::uint32_t group = static_cast<std::uint32_t>(bytes[i]) << 16;
        if (left > 1) group |= static_cast<std::uint32_t>(bytes[i + 1]) << 8;
        if (left > 2) group |= bytes[i + 2];
        text += kDigits[(group >> 18) & 63];
        text += kDigits[(group >> 12) & 63];
        if (left > 1) text += kDigits[(group >> 6) & 63];
        if (left > 2) text += kDigits[group & 63];
    }
    return text;
}

bool parseNumber(const char* text, unsigned long long most, unsigned long long& value) {
    if (*text < '0' || *text > '9') return false;
    char* end = nullptr;
    errno = 0;
    value = std::strtoull(text, &end, 10);
    return errno == 0 && *end == '\0' && value <= most;
}

int usage() {
    std::fputs(
        "usage: zelmur_make_ranked_replay [--player keys|wheel|drag] [--frames N] [--quit] "
        "[--no-point] [--base64] SEED|-\n",
        stderr);
    return 2;
}

// One seed's replay, written out; false where the game did not go as asked.
bool writeOne(const char* seedText, const Options& options, bool asLine) {
    unsigned long long seed = 0;
    if (!parseNumber(seedText, 0xffffffffULL, seed)) {
        std::fprintf(stderr, "zelmur_make_ranked_replay: not a seed: %s\n", seedText);
        return false;
    }
    const std::optional<Replay> replay = playRanked(static_cast<std::uint32_t>(seed), options);
    if (!replay) {
        std::fprintf(stderr,
                     "zelmur_make_ranked_replay: seed %llu: the game did not go as asked (lost "
                     "before frame %ld, or a point scored against --no-point)\n",
                     seed, options.frames);
        return false;
    }
    const std::vector<std::uint8_t> bytes = writeReplay(*replay);
    if (asLine) {
        const std::string line = base64url(bytes) + "\n";
        std::fwrite(line.data(), 1, line.size(), stdout);
    } else {
        std::fwrite(bytes.data(), 1, bytes.size(), stdout);
    }
    return std::fflush(stdout) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        unsigned long long number = 0;
        if (arg == "--player" && i + 1 < argc) {
            const std::string player = argv[++i];
            if (player == "keys") {
                options.steering = Steering::Keys;
            } else if (player == "wheel") {
                options.steering = Steering::Wheel;
            } else if (player == "drag") {
                options.steering = Steering::Drag;
            } else {
                return usage();
            }
        } else if (arg == "--frames" && i + 1 < argc) {
            if (!parseNumber(argv[++i], kMostReplayFrames / 2, number)) return usage();
            options.frames = static_cast<long>(number);
        } else if (arg == "--quit") {
            options.quit = true;
        } else if (arg == "--no-point") {
            options.noPoint = true;
        } else if (arg == "--base64") {
            options.base64 = true;
        } else if (options.seed.empty() && !arg.empty() && (arg == "-" || arg[0] != '-')) {
            options.seed = arg;
        } else {
            return usage();
        }
    }
    if (options.seed.empty()) return usage();

    if (options.seed != "-") return writeOne(options.seed.c_str(), options, options.base64) ? 0 : 1;
    // A line for each seed, until standard input ends.
    char line[64];
    while (std::fgets(line, sizeof line, stdin) != nullptr) {
        line[std::strcspn(line, "\r\n")] = '\0';
        if (line[0] == '\0') continue;
        if (!writeOne(line, options, true)) return 1;
    }
    return 0;
}
