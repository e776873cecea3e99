// The real game (the same command line, play, recording and replays) with a
// watcher of its frames and its writes, for end-to-end tests. Signals are
// files in STILLS_DIR:
//
//   STILLS_HOLD="20 60 100"  after the frame that brings the frames of rules
//       played to each number (or past it, four at a time) has been shown,
//       the game makes held-N and holds, the picture on screen, until the
//       test removes the file: the same frame of play and of its replay can
//       be looked at, however fast the machine runs them.
//   STILLS_COUNT=1  after every frame shown, `count` holds "SHOWN PLAYED":
//       the pictures shown and the frames of rules played so far.
//   STILLS_STOP_AT_WRITE=opened|written|synced|named  at that step of
//       keeping a game's file, the game makes writing-STEP and waits there
//       for ever, to be killed.
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/desktop/zelmur_program.h"

namespace {

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

bool exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

void makeFile(const std::string& path, const std::string& text) {
    // Whole or not at all, as the test may read it at any moment.
    const std::string part = path + ".part";
    if (std::FILE* file = std::fopen(part.c_str(), "w")) {
        std::fputs(text.c_str(), file);
        std::fclose(file);
        std::rename(part.c_str(), path.c_str());
    }
}

const char* stepName(WriteStep step) {
    switch (step) {
        case WriteStep::Opened: return "opened";
        case WriteStep::Written: return "written";
        case WriteStep::Synced: return "synced";
        case WriteStep::Named: return "named";
    }
    return "?";
}

}  // namespace

int main(int argc, char** argv) {
    const std::string dir = environment("STILLS_DIR");
    std::vector<std::uint64_t> holds;
    std::istringstream holdList(environment("STILLS_HOLD"));
    for (std::uint64_t frame = 0; holdList >> frame;) holds.push_back(frame);
    const bool count = !environment("STILLS_COUNT").empty();
    const std::string stopAt = environment("STILLS_STOP_AT_WRITE");

    SessionHooks hooks;
    std::size_t nextHold = 0;
    std::uint64_t shown = 0;
    hooks.frameShown = [&](std::uint64_t played) {
        ++shown;
        if (count) makeFile(dir + "/count", std::to_string(shown) + " " + std::to_string(played) + "\n");
        if (nextHold == holds.size() || played < holds[nextHold]) return;
        const std::string held = dir + "/held-" + std::to_string(holds[nextHold++]);
        makeFile(held, std::to_string(played) + "\n");
        while (exists(held)) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    };
    if (!stopAt.empty()) {
        hooks.writeStep = [dir, stopAt](WriteStep step) {
            if (stopAt != stepName(step)) return;
            makeFile(dir + "/writing-" + stopAt, "");
            for (;;) pause();
        };
    }
    return runZelmur(argc, argv, hooks);
}
