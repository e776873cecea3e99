#pragma once

#include <string>

#include "platform/scores/ranked_replay.h"

// How the scores server runs: where it listens, what it serves, where the
// board lives, and the limits that keep one client from hurting the others.
struct ScoresSettings {
    std::string host = "127.0.0.1";
    int port = 8081;
    std::string www;  // the page's folder; none: the API alone
    std::string database = "zelmur-scores.sqlite";
    bool trustProxy = false;  // the client is the last address in X-Forwarded-For
    double seedEvery = 2;     // seconds between two seeds for one address
    double submitBurst = 5;
    double submitEvery = 6;  // seconds for one more submission
    RankingLimits ranking;
    unsigned replayThreads = 0;  // 0: one a core
    unsigned replayQueue = 16;
    double requestSeconds = 20;
};
