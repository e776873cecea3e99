// zelmur-replay: plays a replay file headless and tells, in one line of JSON,
// whether it reaches the digest it recorded.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/replay_format.h"
#include "platform/checker/checker_command_line.h"
#include "platform/checker/replay_file.h"
#include "platform/checker/replay_report.h"
#include "view/replay_check.h"

namespace {

constexpr int kNotVerified = 1;
constexpr int kNotAReplay = 2;

int say(std::FILE* stream, const std::string& text, int status) {
    std::fputs(text.c_str(), stream);
    return status;
}

int notAReplay(const std::string& file, const std::string& why) {
    return say(stderr, "zelmur-replay: " + file + ": " + why + "\n", kNotAReplay);
}

}  // namespace

int main(int argc, char** argv) {
    const CheckerCommandLine line = parseCheckerCommandLine(argc, argv);
    switch (line.action) {
        case CheckerCommandLine::Action::Help:
            return say(stdout, checkerUsageText(), EXIT_SUCCESS);
        case CheckerCommandLine::Action::Version:
            return say(stdout, checkerVersionText(), EXIT_SUCCESS);
        case CheckerCommandLine::Action::BadArgument:
            return say(stderr, checkerBadArgumentText(line.badArgument), kNotAReplay);
        case CheckerCommandLine::Action::Check:
            break;
    }

    // One byte past the largest replay tells a larger file from the largest.
    std::vector<std::uint8_t> bytes;
    std::string error;
    if (!readReplayFile(line.file, kLargestReplayBytes + 1, bytes, error)) {
        return notAReplay(line.file, error);
    }
    Replay replay;
    if (!readReplay(bytes.data(), bytes.size(), replay, error)) {
        return notAReplay(line.file, error);
    }
    bytes = {};

    // Where the replay cannot go on, the score and level it had come to. A
    // game over resets the game to the title; the check keeps what it reached.
    std::uint32_t score = 0;
    std::uint32_t level = 0;
    bool inPlay = false;
    bool gameOver = false;
    const ReplayCheck check =
        checkReplay(replay, [&](const Game& game, const DisplayList&, std::uint64_t) {
            if (inPlay && !game.started) gameOver = true;
            inPlay = game.started;
            score = static_cast<std::uint32_t>(game.score);
            level = static_cast<std::uint32_t>(game.level);
        });
    if (check.playable || gameOver) {
        score = check.finalScore;
        level = check.finalLevel;
    }
    std::fputs(replayReport(replay, check, score, level).c_str(), stdout);
    if (std::fflush(stdout) != 0) {
        return say(stderr, "zelmur-replay: its report could not be written\n", kNotAReplay);
    }
    return check.reachesDigest ? EXIT_SUCCESS : kNotVerified;
}
