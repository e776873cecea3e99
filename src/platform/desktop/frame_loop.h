#pragma once

#include <SFML/Graphics/RenderWindow.hpp>
#include <cstdint>
#include <functional>

#include "core/game.h"
#include "core/replay_recorder.h"
#include "platform/desktop/audio.h"
#include "platform/desktop/event_dispatch.h"
#include "platform/desktop/frame_canvas.h"
#include "platform/desktop/replay_writer.h"
#include "platform/desktop/session_hooks.h"
#include "view/game_over_card.h"

// Opens the window and the sounds, seeds the game's random numbers, gives
// the game its start values, starts
// the music and plays frames until the player quits. `prepare` runs once
// before the music starts and `beforeFrame` before each frame's rules.
// Returns false, having played nothing, if the window could not be opened.
class GameSession {
  public:
    GameSession();
    [[nodiscard]] bool run(std::uint32_t seed, const std::function<void(Game&)>& prepare = {},
                           const std::function<void(Game&)>& beforeFrame = {});

    // Every game of the session that ends goes to `writer`: at its game
    // over, or when the player quits once play has started.
    void keepGames(ReplayWriter& writer) { writer_ = &writer; }
    void setHooks(SessionHooks hooks) { hooks_ = std::move(hooks); }
    // The window goes to full screen as soon as it is open (--fullscreen).
    void startInFullScreen() { fullScreen_ = true; }

  private:
    // Shows the held frame with the word "paused" over it.
    void showPaused();

    Game game_;
    Audio audio_;  // before the window, so the sounds outlive it
    sf::RenderWindow window_;
    FrameCanvas canvas_;
    EventDispatch events_;
    DisplayList frame_;       // the last frame shown, held while paused
    DisplayList pausedWord_;  // drawn over it
    GameOverCard card_;       // the game lost, on the title until play starts again
    ReplayRecorder recorder_;
    ReplayWriter* writer_ = nullptr;
    SessionHooks hooks_;
    bool fullScreen_ = false;
};
