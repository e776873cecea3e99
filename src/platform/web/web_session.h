#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "core/game.h"
#include "core/gamepads.h"
#include "core/replay.h"
#include "core/replay_recorder.h"
#include "core/wheel_steps.h"
#include "platform/web/webgl_canvas.h"
#include "view/display_list.h"
#include "view/game_over_card.h"
#include "view/replay_watch.h"
#include "view/title_words.h"

// The keys the game listens to, by the numbers the page's script sends (5,
// M, is the page's own).
enum class PageKey { Left = 0, Right = 1, Space = 2, Escape = 3, Pause = 4, Fast = 6 };

// Where the game stands, by the numbers the page's script reads.
enum class PlayState { Title = 0, Playing = 1, Paused = 2, Watching = 3 };

// The end of a replay watched, as the view composed it: the last picture of
// play, and over it the card of its game and the whole line of progress.
struct HeldEnd {
    DisplayList picture;
    DisplayList over;
};

// One game in the page, from its launch until Escape, or one replay watched:
// the canvas it draws into, and the frames, paced by a timer as the desktop
// paces them by sleeping.
//
// The browser hands the page its input between frames, on the one thread
// that also runs the frames, so each input reaches the game before the next
// frame's rules, as the desktop's event queue does.
//
// Frames run only while the game is not paused, the page is seen and the
// canvas has its context; otherwise no timer is left waiting. They never
// catch up: one frame of rules per wake (four, for a replay watched fast).
class WebSession {
  public:
    // `beforeFrame` runs before each frame's rules, as the desktop's does.
    explicit WebSession(std::function<void(Game&)> beforeFrame = {});
    // Stops the frames: no timer is left behind.
    ~WebSession();
    WebSession(const WebSession&) = delete;
    WebSession& operator=(const WebSession&) = delete;

    // Opens the canvas, seeds the game's random numbers, gives the game its
    // start values and plays the first frame; every game from here on is
    // recorded, and the page is handed each one that ends. Returns false
    // where the page has no WebGL to draw with.
    // `watched`: the game of a replay watched just before, whose card the
    // title shows until play starts, as after a game over. `held`: that
    // replay's end as it was shown, shown on until the player leaves it
    // (Space, Escape, a press or a pad's button); the title's frames run
    // unseen meanwhile, as they would have been seen.
    bool start(const char* canvasSelector, std::uint32_t seed,
               const std::optional<EndedGame>& watched = std::nullopt,
               std::optional<HeldEnd> held = std::nullopt);
    // Opens the canvas and plays `replay`, which has been checked, frame by
    // frame with the word "replay" over it, until its end, when the page
    // hears how it ended. Returns false where the page has no WebGL.
    bool watch(const char* canvasSelector, const Replay& replay);
    // The title that waits starts over from `seed`, as a launch from that
    // seed would, unseen but for the frame drawn next: the generator seeded,
    // the game reset, the recording begun. The game played from it is a
    // replay from the launch, as the board ranks. Returns false once play
    // has started, or while a replay is watched.
    [[nodiscard]] bool startOverFrom(std::uint32_t seed);

    // Returns false for the key that ends the game, or the watching.
    [[nodiscard]] bool pressKey(PageKey key);
    // Wheel notches, positive away from the player, as SFML counts them.
    void turnWheel(float notches);
    // A pointer in canvas pixels of the 800 x 600 picture. While a replay is
    // watched, a press pauses it or goes on, and nothing steers.
    void pressPointer(int x, int y);
    void movePointer(int x, int y);
    void releasePointer();
    // A pad's stick or d-pad (-100 left to 100 right) and its buttons, as
    // the page reads them once a frame; a pad that is gone.
    void movePadAxis(unsigned pad, PadAxis axis, float position);
    void holdPadButton(unsigned pad, PadButton button, bool down);
    void losePad(unsigned pad);
    // The player's choice of sound, which the page keeps across games and visits.
    void setMuted(bool muted) { game_.muted = muted; }
    // How the title speaks to the player: of taps on a screen that is only
    // touched, of keys elsewhere. From the next frame drawn on.
    void setTitleWords(TitleWords words) { titleWords_ = words; }

    // The player cannot see the page (another tab, a minimised window, a
    // frozen page): play pauses, and the title's frames wait until the page
    // is seen again.
    void setVisible(bool visible);
    // The browser took the canvas's context away: play pauses and nothing is
    // drawn until it is back.
    void loseContext();
    // The context is back: the picture is made again and drawn. Returns false
    // if it cannot be made.
    bool restoreContext();
    // The page gave the canvas a drawing buffer of another size: the frame
    // on show is drawn again at that size.
    void resizePicture();

    // The page is going away: it is handed the game in play as far as it
    // went, which goes on if the page comes back.
    void offerGameSoFar();

    [[nodiscard]] PlayState state() const;
    // A replay watched to its end: what its game reached, and what its end shows.
    [[nodiscard]] std::optional<EndedGame> watchedEnd() const;
    [[nodiscard]] std::optional<HeldEnd> heldEnd() const;
    // Whether this game's title waits behind a replay's end still on show.
    [[nodiscard]] bool holdsEnd() const { return held_.has_value(); }
    // Frames of the replay watched played so far.
    [[nodiscard]] std::uint64_t framesWatched() const;

  private:
    // A replay played in the canvas, and the watcher's controls over it.
    struct Watched {
        explicit Watched(const Replay& played) : replay(played) {}
        Replay replay;
        std::optional<ReplayWatch> watch;
    };

    static void playFrameOnTimer(void* session);
    void playFrame();
    void playGameFrame();
    void playWatchedFrames();
    bool pressWatchingKey(PageKey key);
    // The page is out of sight or without its picture: play pauses, and so
    // does a replay watched.
    void lookAway();
    // A paused game, or a replay the watcher paused, shows "paused".
    [[nodiscard]] bool showsPaused() const;
    // After anything that may have paused or resumed the game.
    void follow(bool wasPaused);
    void showPaused();
    // The frame on show again: at a replay's end, with its card over it.
    void showFrameAgain();
    // The title's frame, or while a replay's end is held, that end.
    void showTitleFrame();
    // The player leaves the replay's end held: the title shows from now on.
    void leaveHeldEnd();
    // `afterFrame`: called at the end of a frame, so that the next follows at
    // the game's pace (not after a pause, a hidden page or a lost context).
    void keepFramesGoing(bool afterFrame = false);

    std::function<void(Game&)> beforeFrame_;
    Game game_;
    ReplayRecorder recorder_;
    std::unique_ptr<Watched> watched_;
    WebGlCanvas canvas_;
    WheelSteps wheel_;
    Gamepads pads_;
    int shownScore_ = 0;      // the score at the last frame: the page hears of each change
    // The page's best before the game in play began (-1: none), which tells
    // a new best at its game over; and the game that ended, on the title.
    int bestBefore_ = -1;
    GameOverCard card_;
    TitleWords titleWords_ = TitleWords::Keys;
    std::optional<HeldEnd> held_;  // a replay's end shown over the title until left
    DisplayList frame_;       // the last frame shown, held while paused
    DisplayList overlay_;     // drawn over it: the paused word, a replay's end
    long timer_ = 0;
    bool timerAfterFrame_ = false;  // the timer waiting was set by the frame before
    bool visible_ = true;
    bool contextLost_ = false;
};

// The page's game: the shipped page's plain session, or what a build of its
// own (a benchmark's) puts in its place.
std::unique_ptr<WebSession> newPageSession();
