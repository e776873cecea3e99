/*
 * Reads a replay, then checks that it reaches its own digest, as ReplaySession::run requires;
 * `message` is set only on failure.
 */
#include "platform/desktop/replay_to_watch.h"

#include "platform/desktop/replay_files.h"
#include "view/replay_check.h"

int loadReplayToWatch(const std::string& path, Replay& replay, std::string& message) {
    const std::string start = "zelmur: cannot watch " + path + ": ";
    std::string error;
    if (!readReplayFile(path, replay, error)) {
        message = start + error + "\n";
        return kNotAReplayStatus;
    }
    const ReplayCheck check = checkReplay(replay);
    if (!check.reachesDigest) {
        // `replay` has already been read in here, so callers must go by the status.
        message = start + check.error + "\n";
        return kReplayDiffersStatus;
    }
    return 0;
}
