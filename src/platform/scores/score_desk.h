#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/scores/board_cache.h"
#include "platform/scores/games_in_play.h"
#include "platform/scores/rate_limits.h"
#include "platform/scores/replay_queue.h"
#include "platform/scores/score_store.h"
#include "platform/scores/scores_settings.h"

// An answer of the API: its status, its JSON, and for a refusal that may be
// tried again later, how many seconds later.
struct ApiAnswer {
    int status = 200;
    nlohmann::json body;
    long retryAfter = 0;
    bool stale = false;  // a board from an earlier read: the database is down
};

// The API without HTTP: seeds handed out, games checked by playing their
// replays and ranked, the board read. Called from many threads at once.
class ScoreDesk {
  public:
    ScoreDesk(const ScoresSettings& settings, ScoreStore& store);

    [[nodiscard]] ApiAnswer handOut(const std::string& address);
    [[nodiscard]] ApiAnswer submit(const std::string& address, const std::string& id,
                                   const std::string& body);
    // `limit` as the query gave it; empty where it gave none.
    [[nodiscard]] ApiAnswer board(const std::string& limit, bool given);
    [[nodiscard]] ApiAnswer rankedReplay(const std::string& id);

  private:
    void forgetOldSeeds(long long nowMs);

    const RankingLimits ranking_;
    ScoreStore& store_;
    BoardCache board_;
    AddressBuckets seeds_;
    AddressBuckets submissions_;
    ReplayQueue replays_;
    GamesInPlay inPlay_;
    std::mutex forgetting_;
    long long forgottenAtMs_ = 0;
};

// The largest body of a submission: the largest replay, as base64url, and
// room for the name and the JSON around them.
[[nodiscard]] std::size_t largestSubmission();
