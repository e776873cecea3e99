/*
 * Plays a watched replay tick by tick, running as many frames as the controls ask for.
 */
#include "view/replay_watch.h"

#include "view/frame.h"
#include "view/replay_label.h"

ReplayWatch::ReplayWatch(const Replay& replay, Game& game, unsigned width, unsigned height,
                         DisplayList& picture)
    : run_(replay, game, width, height, picture) {}

int ReplayWatch::playTick(Game& game, unsigned width, unsigned height, DisplayList& picture,
                          const Heard& heard) {
    int played = 0;
    // The controls are asked again before each frame, so a pause set from `heard` ends the tick
    // early. While paused, feed is not called and no input is used up.
    while (played < controls.framesPerTick() && run_.feed(game)) {
        const FrameEvents events = game.update();
        run_.afterRules(game, events);
        if (heard) heard(events);
        composeFrame(game, game.random, width, height, picture);
        drawReplayLabel(width, height, picture);
        game.finishFrame();
        ++played;
    }
    return played;
}
