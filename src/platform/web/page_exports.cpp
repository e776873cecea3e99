// What the page's script calls: one game at a time, launched at load and
// again after Escape, or one replay watched in its place.

#include <emscripten/emscripten.h>

#include <cstdint>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/replay_format.h"
#include "view/replay_check_steps.h"
#include "platform/web/web_session.h"

namespace {

std::unique_ptr<WebSession> session;
// How the title speaks to the player, kept for every game launched.
TitleWords titleWords = TitleWords::Keys;

// A replay the page hands over: its bytes, then the replay read from them
// and checked, then watched.
std::vector<std::uint8_t> replayBytes;
std::unique_ptr<ReplayCheckSteps> replayCheck;
std::string replayError;

// Where the check ended: 1 verified, -1 refused.
int checkEnded() {
    const ReplayCheck outcome = replayCheck->outcome();
    if (outcome.reachesDigest) return 1;
    replayError = outcome.error;
    return -1;
}

}  // namespace

extern "C" {

// Starts a new game, as the desktop's launch does: a fresh state, a fresh
// picture and a fresh seed. After a replay watched to its end, its end stays
// on show (its last picture of play with the card over it) until the player
// leaves it, and then the title shows what its game reached, as after a
// game over. Returns 0 where the page has no WebGL.
EMSCRIPTEN_KEEPALIVE int zelmur_launch() {
    const std::optional<EndedGame> watched = session ? session->watchedEnd() : std::nullopt;
    std::optional<HeldEnd> held = session ? session->heldEnd() : std::nullopt;
    session.reset();
    auto fresh = newPageSession();
    fresh->setTitleWords(titleWords);
    if (!fresh->start("#game", static_cast<std::uint32_t>(std::time(nullptr)), watched,
                      std::move(held))) {
        return 0;
    }
    session = std::move(fresh);
    return 1;
}

// The title that waits starts over from `seed`, a seed the board handed
// out: only a game played from a launch from it is ranked. Returns 0 where
// no title waits (play has started, a replay is watched, no game runs).
EMSCRIPTEN_KEEPALIVE int zelmur_rank_from(std::uint32_t seed) {
    return session && session->startOverFrom(seed) ? 1 : 0;
}

// Watches the replay that zelmur_check_replay verified, in place of any game.
// Returns 0 where there is none, or the page has no WebGL.
EMSCRIPTEN_KEEPALIVE int zelmur_watch() {
    if (!replayCheck || !replayCheck->over() || checkEnded() != 1) return 0;
    session.reset();
    auto fresh = std::make_unique<WebSession>();
    if (!fresh->watch("#game", replayCheck->replay())) return 0;
    session = std::move(fresh);
    replayCheck.reset();
    return 1;
}

// Room for the `size` bytes of a replay, which the page writes there before
// zelmur_read_replay; null where no replay is that large.
EMSCRIPTEN_KEEPALIVE std::uint8_t* zelmur_replay_room(int size) {
    replayCheck.reset();
    if (size <= 0 || static_cast<std::size_t>(size) > kLargestReplayBytes) return nullptr;
    replayBytes.assign(static_cast<std::size_t>(size), 0);
    return replayBytes.data();
}

// Reads the bytes written into the room. Returns the replay's final score, or
// -1 where they are no replay of this game (zelmur_replay_error says why).
EMSCRIPTEN_KEEPALIVE int zelmur_read_replay() {
    Replay replay;
    const bool read = readReplay(replayBytes.data(), replayBytes.size(), replay, replayError);
    std::vector<std::uint8_t>().swap(replayBytes);
    if (!read) return -1;
    replayCheck = std::make_unique<ReplayCheckSteps>(std::move(replay));
    return static_cast<int>(replayCheck->replay().finalScore);
}

// Plays up to `frames` more frames of the replay read, headless, as the
// desktop's checker plays it. Returns 0 while the check goes on, 1 once the
// replay is verified, -1 where it is refused (zelmur_replay_error says why).
EMSCRIPTEN_KEEPALIVE int zelmur_check_replay(int frames) {
    if (!replayCheck) {
        replayError = "no replay was read";
        return -1;
    }
    if (!replayCheck->advance(static_cast<std::uint64_t>(frames))) return 0;
    return checkEnded();
}

// The frames of the replay read, and how many of them the check has played.
EMSCRIPTEN_KEEPALIVE double zelmur_replay_frames() {
    return replayCheck ? static_cast<double>(replayCheck->replay().frameCount) : 0;
}

EMSCRIPTEN_KEEPALIVE double zelmur_replay_checked_frames() {
    return replayCheck ? static_cast<double>(replayCheck->framesPlayed()) : 0;
}

// Why the last replay was refused, in a line a player can read.
EMSCRIPTEN_KEEPALIVE const char* zelmur_replay_error() { return replayError.c_str(); }

// The largest replay of this game, in bytes: a page refuses a longer one unread.
EMSCRIPTEN_KEEPALIVE double zelmur_largest_replay() {
    return static_cast<double>(kLargestReplayBytes);
}

// The page is going away: it is handed the game in play, as far as it went.
EMSCRIPTEN_KEEPALIVE void zelmur_offer_game_so_far() {
    if (session) session->offerGameSoFar();
}

// Returns 0 once the key has ended the game: there is no process to end in a
// page, so the frames stop and the page says so.
EMSCRIPTEN_KEEPALIVE int zelmur_press_key(int key) {
    if (!session) return 0;
    if (session->pressKey(static_cast<PageKey>(key))) return 1;
    session.reset();
    return 0;
}

EMSCRIPTEN_KEEPALIVE void zelmur_turn_wheel(float notches) {
    if (session) session->turnWheel(notches);
}

EMSCRIPTEN_KEEPALIVE void zelmur_press_pointer(int x, int y) {
    if (session) session->pressPointer(x, y);
}

EMSCRIPTEN_KEEPALIVE void zelmur_move_pointer(int x, int y) {
    if (session) session->movePointer(x, y);
}

EMSCRIPTEN_KEEPALIVE void zelmur_release_pointer() {
    if (session) session->releasePointer();
}

// A PlayState; the title where no game runs.
EMSCRIPTEN_KEEPALIVE int zelmur_state() {
    return static_cast<int>(session ? session->state() : PlayState::Title);
}

// 1 while a watched replay's end is on show over the title that waits.
EMSCRIPTEN_KEEPALIVE int zelmur_end_held() { return session && session->holdsEnd() ? 1 : 0; }

EMSCRIPTEN_KEEPALIVE void zelmur_set_visible(int visible) {
    if (session) session->setVisible(visible != 0);
}

EMSCRIPTEN_KEEPALIVE void zelmur_lose_context() {
    if (session) session->loseContext();
}

// Returns 0 where the picture could not be made again.
EMSCRIPTEN_KEEPALIVE int zelmur_restore_context() {
    return session && session->restoreContext() ? 1 : 0;
}

// A pad's axis: 0 the stick, 1 the d-pad, from -100 (left) to 100 (right).
EMSCRIPTEN_KEEPALIVE void zelmur_pad_axis(int pad, int axis, float position) {
    if (!session) return;
    session->movePadAxis(static_cast<unsigned>(pad), axis == 0 ? PadAxis::Stick : PadAxis::Dpad,
                         position);
}

// A pad's button: 0 A, 1 Start.
EMSCRIPTEN_KEEPALIVE void zelmur_pad_button(int pad, int button, int down) {
    if (!session) return;
    session->holdPadButton(static_cast<unsigned>(pad),
                           button == 0 ? PadButton::A : PadButton::Start, down != 0);
}

EMSCRIPTEN_KEEPALIVE void zelmur_lose_pad(int pad) {
    if (session) session->losePad(static_cast<unsigned>(pad));
}

EMSCRIPTEN_KEEPALIVE void zelmur_set_muted(int muted) {
    if (session) session->setMuted(muted != 0);
}

// The title speaks of taps (1: the screen is only touched) or of keys (0),
// in the game that runs and in every one launched after it.
EMSCRIPTEN_KEEPALIVE void zelmur_set_title_words(int taps) {
    titleWords = taps != 0 ? TitleWords::Taps : TitleWords::Keys;
    if (session) session->setTitleWords(titleWords);
}

EMSCRIPTEN_KEEPALIVE void zelmur_resize_picture() {
    if (session) session->resizePicture();
}

}  // extern "C"
