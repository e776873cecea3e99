#include "platform/desktop/zelmur_program.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "platform/desktop/command_line.h"
#include "platform/desktop/display_check.h"
#include "platform/desktop/frame_loop.h"
#include "platform/desktop/replay_session.h"
#include "platform/desktop/replay_to_watch.h"
#include "platform/desktop/replay_writer.h"
#include "platform/desktop/sound_files.h"

namespace {

constexpr int kBadArgument = 2;

int say(std::FILE* stream, const std::string& text, int status) {
    std::fputs(text.c_str(), stream);
    return status;
}

int cannotOpenWindow() {
    return say(stderr, startFailureText(StartFailure::WindowFailed, displayName()),
               kCannotStartStatus);
}

}  // namespace

int runZelmur(int argc, const char* const* argv, const SessionHooks& hooks) {
    const CommandLine line = parseCommandLine(argc, argv);
    switch (line.action) {
        case CommandLine::Action::Help:
            return say(stdout, usageText(soundFolders().installed.string()), EXIT_SUCCESS);
        case CommandLine::Action::Version:
            return say(stdout, versionText(), EXIT_SUCCESS);
        case CommandLine::Action::BadArgument:
            return say(stderr, badArgumentText(line), kBadArgument);
        case CommandLine::Action::Play:
        case CommandLine::Action::Watch:
            break;
    }

    // What the arguments name comes first: a file that is no replay or a
    // folder that cannot be written is the player's to fix, display or not.
    Replay replay;
    if (line.action == CommandLine::Action::Watch) {
        std::string message;
        const int status = loadReplayToWatch(line.replayFile, replay, message);
        if (status != 0) return say(stderr, message, status);
    }
    std::optional<ReplayWriter> writer;
    if (!line.recordFolder.empty()) {
        ReplayFolder folder;
        std::string error;
        if (!folder.open(line.recordFolder, error)) {
            return say(stderr,
                       "zelmur: cannot record into " + line.recordFolder + ": " + error + "\n",
                       kBadArgument);
        }
        folder.watchSteps(hooks.writeStep);
        writer.emplace(std::move(folder));
    }

    // The display next, before the audio device is opened, so that a player
    // without one reads why and nothing else.
    DisplayCheck display;
    const StartFailure failure = display.run();
    if (failure != StartFailure::None) {
        return say(stderr, startFailureText(failure, displayName()), kCannotStartStatus);
    }

    if (line.action == CommandLine::Action::Watch) {
        ReplaySession session;
        session.setHooks(hooks);
        if (line.fullScreen) session.startInFullScreen();
        return session.run(replay) ? EXIT_SUCCESS : cannotOpenWindow();
    }
    GameSession session;
    session.setHooks(hooks);
    if (writer) session.keepGames(*writer);
    if (line.fullScreen) session.startInFullScreen();
    if (!session.run(static_cast<std::uint32_t>(std::time(nullptr)))) return cannotOpenWindow();
    // The window is closed by now: the last game's file is written after it.
    if (writer) {
        for (const std::string& lost : writer->finish()) say(stderr, "zelmur: " + lost + "\n", 0);
    }
    return EXIT_SUCCESS;
}
