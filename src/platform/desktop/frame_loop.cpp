#include "platform/desktop/frame_loop.h"

#include <chrono>
#include <ctime>
#include <optional>
#include <thread>

#include "platform/desktop/event_dispatch.h"
#include "platform/desktop/pad_events.h"
#include "platform/desktop/paused_wait.h"
#include "platform/desktop/sfml_compat.h"
#include "platform/desktop/window_setup.h"
#include "view/frame.h"
#include "view/picture_fit.h"

namespace {

// The game's pace: every duration is counted in frames.
constexpr std::chrono::milliseconds kFrameTime{50};

// The picture is composed at its own size; the canvas fits it to the window.
constexpr auto kPictureWidth = static_cast<unsigned>(kPictureSize.x);
constexpr auto kPictureHeight = static_cast<unsigned>(kPictureSize.y);

// The sounds wait where they are while nothing moves or the player turned them off.
bool soundHeld(const Game& game) { return game.paused || game.muted; }

}  // namespace

GameSession::GameSession() = default;

bool GameSession::run(std::uint32_t seed, const std::function<void(Game&)>& prepare,
                      const std::function<void(Game&)>& beforeFrame) {
    if (!openGameWindow(window_)) return false;
    canvas_.resize(window_.getSize().x, window_.getSize().y);
    if (fullScreen_) events_.enterFullScreen(window_);
    audio_.reload();
    events_.settings().begin(audio_);
    game_.random.reseed(seed);
    game_.reset();
    if (writer_) recorder_.begin(game_, seed);
    if (prepare) prepare(game_);
    audio_.startMusic();
    PausedWait pausedWait(nativeHandle(window_));
    std::uint64_t framesPlayed = 0;
    // Whether the rules have run a frame of the game in play: a game started
    // and quit before its first frame was never played.
    bool played = false;

    for (;;) {
        // A paused game sleeps until the player does something. SFML reads a
        // pad only here, so with one plugged in it looks every frame's time,
        // or a short press of Start between two looks would be lost.
        const bool wasPaused = game_.paused;
        const bool wasHeld = soundHeld(game_);
        const bool uncovered =
            wasPaused && pausedWait.sleep(anyPadConnected() ? kFrameTime : PausedWait::kLongest);
        if (!events_.handleEvents(window_, game_, canvas_)) break;
        const bool redraw = events_.takeRedraw() || uncovered;
        if (soundHeld(game_) != wasHeld) {
            if (soundHeld(game_)) {
                audio_.pause();
            } else {
                audio_.resume();
            }
        }
        if (game_.paused) {
            if (!wasPaused || redraw) showPaused();
            continue;
        }
        if (beforeFrame) beforeFrame(game_);
        if (writer_) recorder_.beforeRules(game_);
        const FrameEvents events = game_.update();
        ++framesPlayed;
        played = game_.started;
        if (writer_) {
            std::optional<Replay> ended = recorder_.afterRules(game_, events);
            if (ended) writer_->keep(std::move(*ended), std::time(nullptr));
        }
        audio_.play(events.cues);
        // A new game reads its sounds again and starts its music afresh.
        if (events.gameOver) audio_.startOver();
        // The title after a game over shows what the game lost had reached.
        card_.follow(game_, events);
        composeFrame(game_, game_.random, kPictureWidth, kPictureHeight, card_, frame_);
        events_.settings().drawOver(frame_, kPictureWidth, kPictureHeight);
        canvas_.present(frame_, window_);
        game_.finishFrame();
        if (hooks_.frameShown) hooks_.frameShown(framesPlayed);
        std::this_thread::sleep_for(kFrameTime);
    }

    // A game left on the title was never played: nothing to keep.
    if (writer_ && played) writer_->keep(recorder_.quit(game_), std::time(nullptr));
    // Quit in order: the music stream stops before the window and the audio go.
    audio_.stop();
    window_.close();
    return true;
}

void GameSession::showPaused() {
    composePausedWord(kPictureWidth, kPictureHeight, pausedWord_);
    canvas_.presentAgain(frame_, pausedWord_, window_);
}
