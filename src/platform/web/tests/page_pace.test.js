import assert from "node:assert/strict";
import { describe, it } from "node:test";

import { BufferPace, kHeldSeconds, kSlowSeconds } from "../page_pace.js";
import { keepBufferAtScreenPixels } from "../page_resolution.js";

// A window without ResizeObserver and a canvas whose box the test sets, in
// CSS pixels at the window's ratio; the time is the test's.
function fakeScreen({ width, height, ratio }) {
    const listeners = {};
    const clock = { now: 0 };
    const win = {
        devicePixelRatio: ratio,
        performance: { now: () => clock.now },
        addEventListener: (type, listener) => {
            listeners[type] = listener;
        },
    };
    const canvas = {
        width: 300,
        height: 150,
        box: { width, height },
        getBoundingClientRect() {
            return this.box;
        },
    };
    const resizes = [];
    const frames = keepBufferAtScreenPixels(win, canvas, () => resizes.push({ at: clock.now, size: bufferOf(canvas) }));
    // The buffer made for the screen at the start is no step.
    resizes.length = 0;
    // Frames of play, each `msOf(buffer)` after the one before, for `seconds`.
    const play = (seconds, msOf, { counts = true } = {}) => {
        const end = clock.now + seconds * 1000;
        frames.frameShown(counts, false);
        while (clock.now < end) {
            clock.now += msOf(bufferOf(canvas));
            frames.frameShown(counts, true);
        }
    };
    const resize = (box) => {
        canvas.box = box;
        listeners.resize();
    };
    return { canvas, clock, resizes, play, resize, buffer: () => bufferOf(canvas) };
}

const bufferOf = (canvas) => `${canvas.width}x${canvas.height}`;
const onTime = () => 50;
const late = () => 100;
// A machine that shows the game's pace up to some pixels and loses it past
// them: each frame's work grows with the buffer.
const drawsUpTo = (pixels) => (buffer) => {
    const [width, height] = buffer.split("x").map(Number);
    return width * height <= pixels ? 51 : 60;
};

describe("the drawing buffer follows the pace", () => {
    const screens = [
        // 1280 x 800 at 2: the canvas 1020 x 765 of the page's pixels.
        { what: "a laptop at 2", box: { width: 1020, height: 765 }, ratio: 2, buffer: "2040x1530" },
        // 3840 x 2160 at 1: the canvas 2832 x 2124, the line of controls below it.
        { what: "a 4K monitor", box: { width: 2832, height: 2124 }, ratio: 1, buffer: "2832x2124" },
        { what: "an 8K monitor, past the longest side", box: { width: 5760, height: 4320 }, ratio: 1, buffer: "4096x3072" },
    ];
    for (const { what, box, ratio, buffer } of screens) {
        it(`${what}: every frame on time, ${buffer} through a minute of play`, () => {
            const screen = fakeScreen({ ...box, ratio });
            assert.equal(screen.buffer(), buffer);
            screen.play(60, onTime);
            assert.equal(screen.buffer(), buffer);
            assert.equal(screen.resizes.length, 0);
        });
    }

    it("every frame late: a step at a time, two seconds apart, down to the picture's size and no further", () => {
        const screen = fakeScreen({ width: 1020, height: 765, ratio: 2 });
        screen.play(60, late);
        assert.deepEqual(screen.resizes.map(({ size }) => size),
                         ["1632x1224", "1306x979", "1044x783", "836x627", "800x600"]);
        // Ten late frames make a second of play.
        screen.resizes.forEach(({ at }, step) => assert.equal(at, (step + 1) * kSlowSeconds * 1000 + 100 * step));
    });

    it("on time again: back up to the screen's pixels, a step per ten seconds of pace held", () => {
        const screen = fakeScreen({ width: 1020, height: 765, ratio: 2 });
        screen.play(20, late);
        assert.equal(screen.buffer(), "800x600");
        const from = screen.resizes.length;
        screen.play(120, onTime);
        const up = screen.resizes.slice(from);
        assert.deepEqual(up.map(({ size }) => size), ["836x627", "1044x783", "1306x979", "1632x1224", "2040x1530"]);
        for (let step = 1; step < up.length; ++step) {
            assert.ok(up[step].at - up[step - 1].at >= kHeldSeconds * 1000, `step ${step} came too soon`);
        }
    });

    it("a machine that draws one step less: it settles there and takes no more steps", () => {
        const screen = fakeScreen({ width: 1020, height: 765, ratio: 2 });
        screen.play(60, drawsUpTo(1632 * 1224));
        // Down at once, up once to try again, down for good.
        assert.deepEqual(screen.resizes.map(({ size }) => size), ["1632x1224", "2040x1530", "1632x1224"]);
        screen.play(300, drawsUpTo(1632 * 1224));
        assert.equal(screen.resizes.length, 3);
    });

    it("a size that holds its pace a while, then loses it: each try up waits twice as long", () => {
        const screen = fakeScreen({ width: 1020, height: 765, ratio: 2 });
        const sinceStep = () => screen.clock.now - (screen.resizes.at(-1)?.at ?? 0);
        // The screen's pixels hold for 12 s, then lose the pace; a step less always holds.
        screen.play(600, (buffer) => (buffer === "2040x1530" && sinceStep() > 12000 ? 60 : 51));
        const ups = screen.resizes.filter(({ size }) => size === "2040x1530").map(({ at }) => at / 1000);
        // Each up is followed by 12 s held and 2 s lost; then 20, 40, 80, 160
        // seconds held at the step below (of 1.02 s each, at 51 ms a frame).
        const held = ups.slice(1).map((at, i) => at - ups[i] - 14);
        assert.equal(held.length, 4);
        held.forEach((seconds, i) => assert.ok(Math.abs(seconds / (20 * 2 ** i) - 1) < 0.05, `${held}`));
    });

    it("a pace that wavers about the threshold, a second each side: no step", () => {
        const screen = fakeScreen({ width: 1020, height: 765, ratio: 2 });
        for (let second = 0; second < 60; ++second) screen.play(1, second % 2 ? () => 50 : () => 56);
        assert.equal(screen.resizes.length, 0);
    });

    it("a canvas of another size, at the screen's pixels: its own pixels", () => {
        const screen = fakeScreen({ width: 1020, height: 765, ratio: 2 });
        screen.play(10, onTime);
        screen.resize({ width: 960, height: 720 });
        assert.equal(screen.buffer(), "1920x1440");
    });

    it("a canvas of another size, after steps down: no more pixels than the pace allowed", () => {
        const screen = fakeScreen({ width: 1020, height: 765, ratio: 2 });
        screen.play(30, drawsUpTo(1632 * 1224));
        assert.equal(screen.buffer(), "1632x1224");
        // A line under the canvas wrapped: the canvas a little smaller.
        screen.resize({ width: 992, height: 744 });
        assert.equal(screen.buffer(), "1587x1190");
        // Its own pixels are fewer than those that lost the pace, but more
        // than this machine draws: tried once, and not again.
        const from = screen.resizes.length;
        screen.play(120, drawsUpTo(1632 * 1224));
        assert.deepEqual(screen.resizes.slice(from).map(({ size }) => size), ["1984x1488", "1587x1190"]);
    });
});

describe("what takes no step", () => {
    // Frames of a page, at 10 a second (late), told as the game tells them.
    const cases = [
        { what: "the title", counts: false, continues: true },
        { what: "play, each frame the first after a pause or a hidden page", counts: true, continues: false },
    ];
    for (const { what, counts, continues } of cases) {
        it(`${what}, for a minute`, () => {
            let steps = 0;
            const pace = new BufferPace({ areaAt: (level) => 4e6 * 0.64 ** level, onStep: () => ++steps });
            for (let now = 0; now < 60000; now += 100) pace.frameShown(now, counts, continues);
            assert.equal(steps, 0);
        });
    }

    it("a long pause between frames of play on time", () => {
        let steps = 0;
        const pace = new BufferPace({ areaAt: (level) => 4e6 * 0.64 ** level, onStep: () => ++steps });
        let now = 0;
        for (let pause = 0; pause < 10; ++pause) {
            for (let frame = 0; frame < 15; ++frame, now += 50) pace.frameShown(now, true, frame > 0);
            now += 30000;
        }
        assert.equal(steps, 0);
    });
});
