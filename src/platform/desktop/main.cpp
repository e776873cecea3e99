#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "platform/desktop/command_line.h"
#include "platform/desktop/display_check.h"
#include "platform/desktop/frame_loop.h"
#include "platform/desktop/sound_files.h"

namespace {

constexpr int kBadArgument = 2;

int say(std::FILE* stream, const std::string& text, int status) {
    std::fputs(text.c_str(), stream);
    return status;
}


}  // namespace

int main(int argc, char** argv) {
    const CommandLine line = parseCommandLine(argc, argv);
    switch (line.action) {
        case CommandLine::Action::Help:
            return say(stdout, usageText(soundFolders().installed.string()), EXIT_SUCCESS);
        case CommandLine::Action::Version:
            return say(stdout, versionText(), EXIT_SUCCESS);
        case CommandLine::Action::BadArgument:
            return say(stderr, badArgumentText(line.badArgument), kBadArgument);
        case CommandLine::Action::Play:
            break;
    }

    // The display first, before the audio device is opened, so that a player
    // without one reads why and nothing else.
    DisplayCheck display;
    const StartFailure failure = display.run();
    if (failure != StartFailure::None) {
        return say(stderr, startFailureText(failure, displayName()), kCannotStartStatus);
    }

    GameSession session;
    if (!session.run(static_cast<std::uint32_t>(std::time(nullptr)))) {
        return say(stderr, startFailureText(StartFailure::WindowFailed, displayName()),
                   kCannotStartStatus);
    }
    return EXIT_SUCCESS;
}
