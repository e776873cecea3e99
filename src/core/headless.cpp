/*
 * Runs frames in a loop; the observer is called before finishFrame(), so it sees the rules' state.
 */
#include "core/headless.h"

void runFrames(Game& game, long frames, const FrameScript& script, const FrameObserver& observer) {
    for (long frame = 0; frame < frames; ++frame) {
        if (script) script(game, frame);
        const FrameEvents events = game.update();
        if (observer) observer(game, events, frame);
        game.finishFrame();
    }
}
