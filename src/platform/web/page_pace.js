// The drawing buffer's size follows the pace the page keeps. A canvas at
// the screen's own pixels shows every line sharp, but a machine without a
// graphics card draws each of those pixels on its processor, every frame:
// where the game's 20 frames a second are no longer shown, the buffer
// shrinks a step at a time until they are, and grows again, a step at a
// time, once the pace has held for a while.
//
// Only play counts (a game played, a replay watched): the title is cheap to
// draw, and a paused game or a hidden page shows no frames at all.

// The game shows 20 frames a second; fewer than 19 is a pace it lost.
export const kLeastPace = 19;
// Whole seconds of lost pace, in a row, before the buffer shrinks.
export const kSlowSeconds = 2;
// Whole seconds of pace held, in a row, before it grows by a step again.
export const kHeldSeconds = 10;
// A step grown that loses the pace within as many seconds as it took to earn
// it was one too many: that size is not tried again in this visit. One lost
// later doubles the seconds the next step up waits for. Either way the
// buffer never keeps swinging between two sizes.
export const kTrialSeconds = kHeldSeconds;
// Each step shrinks the buffer's side by a fifth.
export const kStepFactor = 0.8;

export class BufferPace {
    // `areaAt(level)`: the buffer's pixels `level` steps down from the
    // screen's own, never fewer than the picture's; `onStep()`: the level has
    // changed, the buffer is to follow.
    constructor({ areaAt, onStep }) {
        this.areaAt = areaAt;
        this.onStep = onStep;
        // The fewest pixels that lost the pace right after the buffer grew to
        // them: it never grows to as many again.
        this.tooLarge = Infinity;
        // The seconds of pace held that a step up waits for.
        this.patience = kHeldSeconds;
        this.newScreen({ fullPixels: true });
    }

    // The canvas has another size on screen (a window resized, a line of
    // controls wrapped, a phone turned, another screen): the screen's own
    // pixels where they held the pace, or else no more pixels than the
    // buffer had (`area`), which is what a processor drawing them minds.
    newScreen({ fullPixels, area = 0 }) {
        let level = 0;
        while (!fullPixels && this.areaAt(level) > area && this.areaAt(level + 1) < this.areaAt(level)) level += 1;
        this.level = level;
        this.grew = false; // the last step was one up
        this.sinceStep = 0; // seconds of play counted since the last step
        this.slow = 0; // seconds in a row that lost the pace
        this.held = 0; // seconds in a row that kept it
        this.restart();
    }

    // The side of the buffer, as a share of the screen's pixels.
    scale() {
        return kStepFactor ** this.level;
    }

    // A frame shown at `now` (milliseconds). `counts`: it is a frame of play;
    // `continues`: it follows the frame before at the game's pace, with no
    // pause or hidden page between them.
    frameShown(now, counts, continues) {
        if (!counts) {
            this.restart();
            return;
        }
        if (!continues || this.last === null) {
            this.last = now;
            return;
        }
        this.elapsed += now - this.last;
        this.frames += 1;
        this.last = now;
        if (this.elapsed >= 1000) this.secondCounted((1000 * this.frames) / this.elapsed);
    }

    secondCounted(pace) {
        this.elapsed = 0;
        this.frames = 0;
        this.sinceStep += 1;
        if (pace < kLeastPace) {
            this.slow += 1;
            this.held = 0;
        } else {
            this.held += 1;
            this.slow = 0;
        }
        const smaller = this.areaAt(this.level + 1) < this.areaAt(this.level);
        if (this.slow >= kSlowSeconds && smaller) {
            if (this.grew && this.sinceStep <= kTrialSeconds) this.tooLarge = this.areaAt(this.level);
            else if (this.grew) this.patience *= 2;
            this.step(this.level + 1, false);
        } else if (this.held >= this.patience && this.level > 0 && this.areaAt(this.level - 1) < this.tooLarge) {
            this.step(this.level - 1, true);
        }
    }

    step(level, grew) {
        this.level = level;
        this.grew = grew;
        this.sinceStep = 0;
        this.slow = 0;
        this.held = 0;
        // The first frame at the new size may be slow: counting starts after it.
        this.restart();
        this.onStep();
    }

    // The next frame starts the count of time again: after a step, a pause,
    // the title, a hidden page. The seconds already counted stay counted.
    restart() {
        this.last = null;
        this.elapsed = 0;
        this.frames = 0;
    }
}
