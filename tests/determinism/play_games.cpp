// Plays the table of scripted sessions and prints what each gave, digest by
// digest, in lines that are the same text wherever the game is the same to
// the bit: this program is built natively and by emscripten for node, and
// compare_builds.sh compares the two outputs line by line.
//
//   zelmur_determinism [--write-replays DIR] [--check-replays DIR] [--frames GAME]
//
// Per session: its frames, the games it held and a digest chained over every
// frame's state digest and picture digest, then one such digest per block of
// frames, which locates a difference; --frames GAME prints that session alone,
// frame by frame. Every game ends recorded: --write-replays keeps the bytes,
// --check-replays plays the files found there (written by any build) to their
// digests. Exits 1 where a replay does not reach its digest or the table no
// longer holds what the comparison needs.

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "core/replay_format.h"
#include "core/state_digest.h"
#include "determinism/determinism_games.h"
#include "determinism/display_list_digest.h"
#include "support/scripted_games.h"
#include "view/replay_check.h"

namespace {

// Plays each scripted session of a fixed table, folding every frame into digests and printing them
// as text. In a full run, playSession hands its recorded games back to main, which encodes, prints
// and, where asked, writes each one while counting facts about the table. Only then are the totals
// judged and the optional check of replay files run, since that check needs the number of games
// each session gave. Asking for one session's frames takes a separate path that returns before any
// of this.
constexpr long kBlockFrames = 1000;

// An empty folder name means that the step was not asked for; main tests for just that.
struct Options {
    std::string writeReplays;
    std::string checkReplays;
    // Optional rather than a plain number, because 0 names a real session.
    std::optional<std::size_t> frames;
};

// Sixteen digits and the closing null fill the 17 characters exactly. Padding keeps the width
// fixed: 255 gives 00000000000000ff. The cast is needed because std::uint64_t may be a different
// type in each build, while %llx takes an unsigned long long.
std::string hex(std::uint64_t value) {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

// Both playing a script and checking a replay go through here, so their frames are folded in the
// same way.
std::uint64_t frameDigest(const Game& game, const DisplayList& picture) {
    Digest digest;
    digest.add(stateDigest(game));
    digest.add(displayListDigest(picture));
    return digest.value();
}

// Writing and checking both build their names here, so files kept by one run are found by another.
// Folder out, session 3, game 0 gives out/session-3-game-0.replay.
std::string replayPath(const std::string& folder, std::size_t session, std::size_t game) {
    return folder + "/session-" + std::to_string(session) + "-game-" + std::to_string(game) +
           ".replay";
}

bool writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    // A file that did not open leaves the stream failed and the write does nothing, so this one
    // test reports a failed open too.
    return static_cast<bool>(file);
}

std::optional<std::vector<std::uint8_t>> readFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    // Nothing is returned only when the file cannot be opened; an empty file gives an empty
    // vector, left for readReplay to judge.
    if (!file) return std::nullopt;
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(file), {});
}

const char* endName(ReplayEnd end) { return end == ReplayEnd::GameOver ? "game over" : "quit"; }

// What the whole table held, checked against what the comparison needs.
struct TableFacts {
    long frames = 0;
    int sessions = 0;
    // Counts sessions, not games, and a session that just reaches level 30 is included.
    int pastLevel30 = 0;
    int gameOvers = 0;
    int goneOnAfterGameOver = 0;
};

struct Session {
    long frames = 0;
    int highestLevel = 0;
    // In the order the recorder handed them over; the position here is the game number in printed
    // lines and file names.
    std::vector<Replay> games;
};

Session playSession(std::size_t index, const ScriptedGame& script, bool everyFrame) {
    Session session;
    // The chain runs over the whole session, while the block is started afresh after each printed
    // block.
    Digest chain, block;
    playScripted(
        script,
        [&](const Game& game, const DisplayList& picture, long frame) {
            const std::uint64_t digest = frameDigest(game, picture);
            chain.add(digest);
            block.add(digest);
            // The frame number is taken as counting from zero, so frame 999 makes 1000 and closes
            // the first block.
            session.frames = frame + 1;
            if (game.level > session.highestLevel) session.highestLevel = game.level;
            // State and picture are printed apart here, so that a difference can be put down to
            // the one or the other.
            if (everyFrame) {
                std::printf("session %zu frame %ld: state %s, picture %s\n", index, frame,
                            hex(stateDigest(game)).c_str(),
                            hex(displayListDigest(picture)).c_str());
            }
            // The second test closes a last, shorter block: a script of 2500 frames prints at
            // 1000, 2000 and 2500, and one of 2000 prints its last line once.
            if (session.frames % kBlockFrames == 0 || session.frames == script.frames) {
                std::printf("session %zu frames to %ld: %s\n", index, session.frames,
                            hex(block.value()).c_str());
                block = Digest{};
            }
        },
        [&](const Replay& replay) { session.games.push_back(replay); });
    std::printf("session %zu (%s): %ld frames, %zu games, highest level %d, digest %s\n", index,
                describe(script).c_str(), session.frames, session.games.size(),
                session.highestLevel, hex(chain.value()).c_str());
    return session;
}

void printRecorded(std::size_t index, std::size_t number, const Replay& replay,
                   const std::vector<std::uint8_t>& bytes) {
    // Taken over the encoded file, apart from the digest the replay carries, so a difference in
    // encoding alone also shows.
    Digest bytesDigest;
    bytesDigest.add(bytes.data(), bytes.size());
    std::printf(
        "session %zu game %zu recorded: %llu frames, %s, score %u, level %u, digest %s, %zu "
        "bytes, digest of the bytes %s\n",
        index, number, static_cast<unsigned long long>(replay.frameCount), endName(replay.end),
        replay.finalScore, replay.finalLevel, hex(replay.digest).c_str(), bytes.size(),
        hex(bytesDigest.value()).c_str());
}

// Plays a replay file, as a player's build reads it, to its end.
bool checkReplayFile(const std::string& path, std::size_t index, std::size_t number) {
    const auto bytes = readFile(path);
    if (!bytes) {
        std::printf("session %zu game %zu checked: no file %s\n", index, number, path.c_str());
        return false;
    }
    Replay replay;
    std::string error;
    if (!readReplay(bytes->data(), bytes->size(), replay, error)) {
        std::printf("session %zu game %zu checked: not a replay (%s)\n", index, number,
                    error.c_str());
        return false;
    }
    // Printed for comparing outputs only; the result returned rests on what checkReplay found.
    Digest frames;
    const ReplayCheck check =
        checkReplay(replay, [&frames](const Game& game, const DisplayList& picture, std::uint64_t) {
            frames.add(frameDigest(game, picture));
        });
    std::printf(
        "session %zu game %zu checked: %s, %llu frames, score %u, level %u, %s, digest of its "
        "frames %s%s%s\n",
        index, number, check.playable ? "playable" : "not playable",
        static_cast<unsigned long long>(check.framesPlayed), check.finalScore, check.finalLevel,
        check.reachesDigest ? "reaches its digest" : "does not reach its digest",
        hex(frames.value()).c_str(), check.error.empty() ? "" : ": ", check.error.c_str());
    return check.playable && check.reachesDigest;
}

bool parse(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Each option takes a value, so a last argument standing alone is refused whatever it is.
        if (i + 1 >= argc) return false;
        // Steps over the value, so that the loop's own increment lands on the next option. A
        // repeated option keeps its last value.
        const std::string value = argv[++i];
        if (arg == "--write-replays") {
            options.writeReplays = value;
        } else if (arg == "--check-replays") {
            options.checkReplays = value;
        } else if (arg == "--frames") {
            options.frames = std::stoul(value);
        } else {
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parse(argc, argv, options)) {
        std::fprintf(stderr,
                     "usage: zelmur_determinism [--write-replays DIR] [--check-replays DIR] "
                     "[--frames SESSION]\n");
        return 2;
    }
    const std::vector<ScriptedGame>& table = determinismGames();
    if (options.frames) {
        // Sessions count from zero: a table of five accepts 0 to 4.
        if (*options.frames >= table.size()) {
            std::fprintf(stderr, "zelmur_determinism: no session %zu\n", *options.frames);
            return 2;
        }
        playSession(*options.frames, table[*options.frames], true);
        return 0;
    }

    bool ok = true;
    TableFacts facts;
    // Indexed by session; it outlives the sessions themselves, so the check below knows which file
    // names to expect.
    std::vector<std::size_t> gamesOf;
    for (std::size_t index = 0; index < table.size(); ++index) {
        const Session session = playSession(index, table[index], false);
        facts.frames += session.frames;
        facts.sessions += 1;
        if (session.highestLevel >= 30) facts.pastLevel30 += 1;
        for (std::size_t number = 0; number < session.games.size(); ++number) {
            const Replay& replay = session.games[number];
            const std::vector<std::uint8_t> bytes = writeReplay(replay);
            printRecorded(index, number, replay, bytes);
            if (replay.end == ReplayEnd::GameOver) {
                facts.gameOvers += 1;
                // The next game left its title frames: play went on.
                const bool next = number + 1 < session.games.size();
                // Frames equal to the title's do not count: with 120 title frames, a next game of
                // 121 is the shortest that does. A session's last game has no successor and adds
                // nothing.
                if (next && session.games[number + 1].frameCount >
                                static_cast<std::uint64_t>(table[index].titleFrames)) {
                    facts.goneOnAfterGameOver += 1;
                }
            }
            // The first file that cannot be written ends the run, before the table is judged or
            // replays are checked.
            if (!options.writeReplays.empty() &&
                !writeFile(replayPath(options.writeReplays, index, number), bytes)) {
                std::fprintf(stderr, "zelmur_determinism: cannot write %s\n",
                             replayPath(options.writeReplays, index, number).c_str());
                return 1;
            }
        }
        gamesOf.push_back(session.games.size());
    }
    std::printf(
        "table: %d sessions, %ld frames, %d reaching level 30, %d game overs, %d of them with "
        "play going on after\n",
        facts.sessions, facts.frames, facts.pastLevel30, facts.gameOvers,
        facts.goneOnAfterGameOver);
    if (facts.sessions < kLeastGames || facts.pastLevel30 < kLeastPastLevel30 ||
        facts.gameOvers == 0 || facts.goneOnAfterGameOver == 0) {
        std::fprintf(stderr,
                     "zelmur_determinism: the table must hold %d sessions, %d reaching level 30, "
                     "and game overs with play going on after\n",
                     kLeastGames, kLeastPastLevel30);
        ok = false;
    }

    // Runs after all writing, so giving both options the same folder checks the files just
    // written.
    if (!options.checkReplays.empty()) {
        for (std::size_t index = 0; index < table.size(); ++index) {
            for (std::size_t number = 0; number < gamesOf[index]; ++number) {
                // The call stands before ok on purpose: the other way round, && would skip every
                // file after the first failure and their lines would be absent from the output.
                ok = checkReplayFile(replayPath(options.checkReplays, index, number), index,
                                     number) &&
                     ok;
            }
        }
    }
    return ok ? 0 : 1;
}
