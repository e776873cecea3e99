/*
 * Answers each call of the API with a status and JSON. handOut stores a fresh id and seed before
 * giving them out; submit takes that id back with a replay, goes through the cheap checks first,
 * plays the replay on the threads of replays_ and ranks the score that the play gave; board and
 * rankedReplay read what was ranked. The store, the address buckets and inPlay_ are shared by
 * calls from many threads, so what one call learns stays in its locals.
 */
#include "platform/scores/score_desk.h"

#include <thread>

#include "core/replay_format.h"
#include "platform/scores/submission.h"
#include "platform/scores/base64url.h"
#include "platform/scores/fresh_games.h"
#include "platform/scores/ranked_replay.h"
#include "platform/scores/request_log.h"

namespace {

using Json = nlohmann::json;
using Clock = std::chrono::steady_clock;

constexpr long kRetryWhenBusy = 5;
constexpr long kRetryWhenDown = 10;
// Seeds never ranked are forgotten this long after they expire, once in a while.
constexpr long long kForgetAfterMs = 10 * 60 * 1000;

ApiAnswer refuse(int status, const std::string& why, long retryAfter = 0) {
    return {status, Json{{"error", why}}, retryAfter};
}

ApiAnswer databaseDown() {
    return refuse(503, "the board's database cannot be reached now; try again in a moment",
                  kRetryWhenDown);
}

ApiAnswer tooSoon(std::chrono::duration<double> wait, const std::string& what) {
    return refuse(429, "this address " + what + " too often; try again in a moment",
                  retryAfterSeconds(wait));
}

unsigned replayThreads(unsigned asked) {
    if (asked > 0) return asked;
    // hardware_concurrency may answer 0 where the count is not known; the queue still gets one
    // thread then.
    return std::max(1u, std::thread::hardware_concurrency());
}

Json lineJson(const BoardLine& line) {
    return {{"rank", line.rank},   {"name", line.name},
            {"score", line.score}, {"level", line.level},
            {"date", isoTime(line.rankedMs)}, {"id", line.id}};
}

}  // namespace

// Base64 writes each group of 3 bytes, the last one rounded up, as 4 characters: 10 bytes make (10
// + 2) / 3 = 4 groups, so 16 characters.
std::size_t largestSubmission() { return (kLargestReplayBytes + 2) / 3 * 4 + 1024; }

ScoreDesk::ScoreDesk(const ScoresSettings& settings, ScoreStore& store)
    : ranking_(settings.ranking),
      store_(store),
      board_(store),
      seeds_(1, std::chrono::duration<double>(settings.seedEvery)),
      submissions_(settings.submitBurst, std::chrono::duration<double>(settings.submitEvery)),
      replays_(replayThreads(settings.replayThreads), settings.replayQueue) {}

ApiAnswer ScoreDesk::handOut(const std::string& address) {
    const auto wait = seeds_.take(address, Clock::now());
    if (wait.count() > 0) return tooSoon(wait, "asks for games");
    const long long nowMs = unixMsNow();
    forgetOldSeeds(nowMs);
    const HandedOutGame game{freshGameId(), freshSeed(), nowMs};
    // Stored before it is answered, so that no client holds an id the store failed to keep.
    if (store_.handOut(game) != StoreStatus::Ok) return databaseDown();
    return {201, Json{{"id", game.id}, {"seed", game.seed},
                      {"expires", isoTime(nowMs + ranking_.seedLife.count())}}};
}

void ScoreDesk::forgetOldSeeds(long long nowMs) {
    // A call that finds another one sweeping goes on without waiting. forgottenAtMs_ is read and
    // written under this lock alone.
    const std::unique_lock<std::mutex> lock(forgetting_, std::try_to_lock);
    if (!lock.owns_lock() || nowMs - forgottenAtMs_ < kForgetAfterMs) return;
    // Set before the store is asked, and the store's answer is dropped: a sweep that fails is
    // tried again only after kForgetAfterMs, and the seed being handed out does not suffer for it.
    forgottenAtMs_ = nowMs;
    (void)store_.forgetUnrankedBefore(nowMs - ranking_.seedLife.count() - kForgetAfterMs);
}

ApiAnswer ScoreDesk::submit(const std::string& address, const std::string& id,
                            const std::string& body) {
    const auto wait = submissions_.take(address, Clock::now());
    if (wait.count() > 0) return tooSoon(wait, "submits games");

    Submission submission;
    if (!readSubmission(body, submission)) {
        return refuse(400, "a submission is a JSON object with the strings \"name\" and \"replay\"");
    }
    // One submission of a game at a time: the same game sent many times at
    // once is played once.
    const GamesInPlay::Hold hold(inPlay_, id);
    // hold is a local of submit, so it covers the play and the ranking as well, whichever return
    // ends the call.
    if (!hold) {
        return refuse(409, "this game was sent a moment ago and is being played; wait for that answer");
    }
    HandedOutGame handedOut;
    bool ranked = false;
    switch (store_.findHandedOut(id, handedOut, ranked)) {
        case StoreStatus::Ok: break;
        case StoreStatus::Unavailable: return databaseDown();
        default: return refuse(404, "no game of this id was handed out here, or its time ran out");
    }
    std::vector<std::uint8_t> bytes;
    Replay replay;
    if (const std::string why = readSubmittedReplay(submission, bytes, replay); !why.empty()) {
        return refuse(422, why);
    }
    if (ranked) return refuse(422, "this game is on the board already");
    if (handedOut.refused) {
        return refuse(422, "this game's replay was played and refused already; a game is played once");
    }
    if (const std::string why =
            whyNotRankable(replay, handedOut.seed, handedOut.handedOutMs, unixMsNow(), ranking_);
        !why.empty()) {
        return refuse(422, why);
    }

    ReplayPlayed played;
    // The job reads replay and writes played by reference, both on this call's stack, so run may
    // answer true only once the job has ended.
    const bool taken = replays_.run([&] {
        // The deadline is set inside the job, so time spent waiting for a thread does not count
        // against the replay. The cast is needed because longestPlay holds fractions of a second
        // and the clock counts whole ticks.
        const auto deadline =
            Clock::now() + std::chrono::duration_cast<Clock::duration>(ranking_.longestPlay);
        played = playBefore(replay, deadline);
    });
    if (!taken) {
        return refuse(503, "the server has too many replays to play; try again in a moment",
                      kRetryWhenBusy);
    }
    // A replay cut off by the server's own limit may be a real game that met
    // a busy server: it may come again, each time costing that limit at most.
    if (!played.inTime) return refuse(422, "the replay takes longer to play than the server allows");
    // A replay played and refused spends its id: an id buys one play, so a
    // failing game cannot be sent again and again to keep the threads busy.
    // A refusal before the play (a name, the text, the seed, the time)
    // leaves the id to the game it was handed out for.
    if (!played.check.reachesDigest) {
        (void)store_.refuse(id, unixMsNow());
        return refuse(422, "played through, " + played.check.error);
    }

    // Score, level and frames come from the play; only the name and the replay are the client's.
    // bytes is moved from here, so nothing below may read it.
    const RankedGame game{id, submission.name, played.check.finalScore, played.check.finalLevel,
                          played.check.framesPlayed, unixMsNow(), std::move(bytes)};
    std::uint32_t rank = 0;
    // `ranked` was read before the play, which may take long, so the store decides again here
    // whether the game is still kept and not yet on the board.
    switch (store_.rank(game, rank)) {
        case StoreStatus::Ok: break;
        case StoreStatus::AlreadyRanked: return refuse(422, "this game is on the board already");
        case StoreStatus::NotFound:
            return refuse(404, "no game of this id was handed out here, or its time ran out");
        case StoreStatus::Unavailable: return databaseDown();
    }
    // Told only after the store has ranked the game, since a refused or failed ranking leaves the
    // board as it was.
    board_.changed();
    return {201, Json{{"id", id}, {"rank", rank}, {"score", game.score}, {"level", game.level},
                      {"frames", game.frames}}};
}

ApiAnswer ScoreDesk::board(const std::string& limit, bool given) {
    std::uint32_t count = 10;
    if (given) {
        const bool digits = !limit.empty() && limit.size() <= 3 &&
                            limit.find_first_not_of("0123456789") == std::string::npos;
        // Three digits at most, so stoul can neither throw nor overflow. Anything else becomes 0
        // and meets the same refusal as a number out of range: "007" gives 7, "+5" gives 0.
        count = digits ? static_cast<std::uint32_t>(std::stoul(limit)) : 0;
        if (count < 1 || count > BoardCache::kLongestBoard) {
            return refuse(400, "limit is a whole number from 1 to 100");
        }
    }
    const BoardCache::Board board = board_.best(count);
    if (!board.known) return databaseDown();
    Json games = Json::array();
    for (const BoardLine& line : board.lines) games.push_back(lineJson(line));
    ApiAnswer answer{200, Json{{"games", games}}};
    answer.stale = board.stale;
    return answer;
}

ApiAnswer ScoreDesk::rankedReplay(const std::string& id) {
    RankedGame game;
    switch (store_.rankedGame(id, game)) {
        case StoreStatus::Ok: break;
        case StoreStatus::Unavailable: return databaseDown();
        default: return refuse(404, "no game of this id is on the board");
    }
    return {200, Json{{"id", game.id}, {"name", game.name}, {"score", game.score},
                      {"level", game.level}, {"date", isoTime(game.rankedMs)},
                      {"replay", toBase64url(game.replay)}}};
}
