// zelmur-scores: serves the page and a board of the best games, each ranked
// only once the server has played its replay through.
#include <signal.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/scores/request_log.h"
#include "platform/scores/score_store.h"
#include "platform/scores/scores_command_line.h"
#include "platform/scores/scores_server.h"

namespace {

constexpr int kCannotStart = 1;
constexpr int kBadArgument = 2;

int say(std::FILE* stream, const std::string& text, int status) {
    std::fputs(text.c_str(), stream);
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    const ScoresCommandLine line = parseScoresCommandLine(argc, argv);
    switch (line.action) {
        case ScoresCommandLine::Action::Help: return say(stdout, scoresUsageText(), EXIT_SUCCESS);
        case ScoresCommandLine::Action::Version: return say(stdout, scoresVersionText(), EXIT_SUCCESS);
        case ScoresCommandLine::Action::BadArgument:
            return say(stderr, "zelmur-scores: " + line.why + "\nTry 'zelmur-scores --help'.\n",
                       kBadArgument);
        case ScoresCommandLine::Action::Serve: break;
    }
    // SIGTERM and SIGINT are taken by one thread of their own, which stops
    // the server; every other thread, started after this, leaves them to it.
    // A client gone mid-answer is a failed write, not a signal.
    sigset_t stopping;
    sigemptyset(&stopping);
    sigaddset(&stopping, SIGTERM);
    sigaddset(&stopping, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopping, nullptr);
    signal(SIGPIPE, SIG_IGN);
    // Every connection the server takes is a descriptor: as many as the
    // system allows this process, not the 1024 a shell often starts with.
    rlimit files{};
    if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
    }

    RequestLog log(stderr);
    std::string error;
    const std::unique_ptr<ScoreStore> store = openScoreStore(line.settings.database, error);
    if (!store) return say(stderr, "zelmur-scores: the board cannot be opened: " + error + "\n", kCannotStart);
    ScoresServer server(line.settings, *store, log);
    if (!server.bind(error)) return say(stderr, "zelmur-scores: " + error + "\n", kCannotStart);

    std::thread signals([&] {
        int taken = 0;
        sigwait(&stopping, &taken);
        server.stop();
    });
    log.note("serving http://" + line.settings.host + ":" + std::to_string(server.port()) +
             "/ (board in " + describeDatabase(line.settings.database) + ")");
    server.serve();
    // Stopped by a signal, or the listening socket failed: either way the
    // signal thread must end before the process does.
    pthread_kill(signals.native_handle(), SIGTERM);
    signals.join();
    return EXIT_SUCCESS;
}
