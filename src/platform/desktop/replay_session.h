#pragma once

#include <SFML/Graphics/RenderWindow.hpp>

#include "core/game.h"
#include "core/replay.h"
#include "platform/desktop/audio.h"
#include "platform/desktop/frame_canvas.h"
#include "platform/desktop/session_hooks.h"
#include "platform/desktop/settings_desk.h"
#include "platform/desktop/watch_events.h"
#include "view/display_list.h"
#include "view/replay_watch.h"

// Shows a recorded game in the window exactly as it was played, frame by
// frame at the game's pace, with its sounds and the word "replay" over each
// frame. Once the last frame has been played its picture stays, silent,
// with the score and level the game reached over it, until the watcher ends
// it. Returns false, having shown nothing, if the
// window could not be opened.
class ReplaySession {
  public:
    ReplaySession();
    void setHooks(SessionHooks hooks) { hooks_ = std::move(hooks); }
    // The window goes to full screen as soon as it is open (--fullscreen).
    void startInFullScreen() { fullScreen_ = true; }
    // `replay` must be one that plays to its own digest (checkReplay).
    [[nodiscard]] bool run(const Replay& replay);

  private:
    // The held picture: the last frame, with "paused" over it while paused,
    // and the card of the game watched once the replay is over.
    void showHeld(const ReplayWatch& watch, bool paused);
    // Returns whether a picture was shown.
    bool playTick(ReplayWatch& watch);

    Game game_;
    Audio audio_;  // before the window, so the sounds outlive it
    sf::RenderWindow window_;
    FrameCanvas canvas_;
    WatchEvents events_;
    SettingsDesk settings_;
    DisplayList frame_;  // the last frame shown
    DisplayList overlay_;
    SessionHooks hooks_;
    bool fullScreen_ = false;
};
