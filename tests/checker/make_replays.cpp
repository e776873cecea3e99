// Writes a few real replays into a folder, recorded from scripted players of
// the game as it is built, for the checker's test and as the replay fuzzer's
// seeds: replays that the rules of today play to their digests, and two
// damaged ones. Each holds at most a thousand frames, so that a sanitized
// fuzzer plays it quickly. On standard output, a line for each replay: its
// file, seed, frames, final score and level, as recorded.
//   zelmur_make_replays FOLDER
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "core/replay.h"
#include "core/replay_format.h"
#include "core/replay_inputs.h"
#include "support/scripted_games.h"

namespace {

bool save(const std::string& folder, const std::string& name, const Replay& replay) {
    const std::vector<std::uint8_t> bytes = writeReplay(replay);
    std::ofstream out(folder + "/" + name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    std::printf("%s %u %llu %u %u\n", name.c_str(), replay.seed,
                static_cast<unsigned long long>(replay.frameCount), replay.finalScore,
                replay.finalLevel);
    return static_cast<bool>(out);
}

// The games of a scripted session, in the order they ended.
std::vector<Replay> gamesOf(const ScriptedGame& script) {
    std::vector<Replay> games;
    playScripted(script, {}, [&](const Replay& replay) { games.push_back(replay); });
    return games;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: zelmur_make_replays FOLDER\n", stderr);
        return 2;
    }
    const std::string folder = argv[1];

    // On the keys, quitting in play after 280 frames of it.
    const Replay quit = gamesOf({7, Steering::Keys, 20, 1000000, 300, 0}).back();
    // A drag that gives up: its game over, and the next game, begun at that
    // game over and quit a hundred frames later.
    const std::vector<Replay> lost = gamesOf({11, Steering::Drag, 5, 90, 870, 0});
    if (quit.end != ReplayEnd::Quit || lost.size() != 2 || lost[0].end != ReplayEnd::GameOver ||
        lost[1].start != ReplayStart::AtGameOver || lost[0].frameCount > 1000) {
        std::fputs("zelmur_make_replays: the scripted games no longer end as they did\n", stderr);
        return 1;
    }

    Replay damaged = quit;
    damaged.digest ^= 1;
    // The first move becomes one to lane 63, which no tunnel has.
    Replay offTheTunnel = quit;
    for (std::uint8_t& code : offTheTunnel.inputs) {
        if (code >= replay_code::kSteer && code < replay_code::kStart) {
            code = replay_code::kSteer + replay_code::kMostLanes - 1;
            break;
        }
    }

    const bool saved = save(folder, "quit-in-play.zlmr", quit) &&
                       save(folder, "game-over.zlmr", lost[0]) &&
                       save(folder, "after-game-over.zlmr", lost[1]) &&
                       save(folder, "damaged-digest.zlmr", damaged) &&
                       save(folder, "lane-off-the-tunnel.zlmr", offTheTunnel);
    if (!saved) {
        std::fprintf(stderr, "zelmur_make_replays: cannot write into %s\n", folder.c_str());
        return 1;
    }
    return 0;
}
