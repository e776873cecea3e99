import assert from "node:assert/strict";
import { describe, it } from "node:test";

import { PadAxis, PadButton, controlsOf, followGamepads } from "../page_gamepads.js";

// A pad as the Gamepad API shows it: `down` lists the pressed buttons' indices.
function padOf({ index = 0, mapping = "standard", stick = 0, down = [], count = 17, asNumbers = false } = {}) {
    const buttons = Array.from({ length: count }, (_, i) => {
        const pressed = down.includes(i);
        // Early Chromium gave each button as its value alone.
        return asNumbers ? (pressed ? 1 : 0) : { pressed, value: pressed ? 1 : 0 };
    });
    return { index, mapping, connected: true, axes: [stick, 0, 0, 0], buttons };
}

const rest = { stick: 0, dpad: 0, a: false, start: false };

describe("a pad's controls", () => {
    // The sticks' values are exact in binary, so the positions are exact.
    const cases = [
        { name: "a standard pad at rest", pad: padOf(), controls: rest },
        { name: "the stick half left", pad: padOf({ stick: -0.5 }), controls: { ...rest, stick: -50 } },
        { name: "the stick right", pad: padOf({ stick: 1 }), controls: { ...rest, stick: 100 } },
        { name: "the d-pad left", pad: padOf({ down: [14] }), controls: { ...rest, dpad: -100 } },
        { name: "the d-pad right", pad: padOf({ down: [15] }), controls: { ...rest, dpad: 100 } },
        { name: "both sides of the d-pad", pad: padOf({ down: [14, 15] }), controls: rest },
        { name: "A and Start", pad: padOf({ down: [0, 9] }), controls: { ...rest, a: true, start: true } },
        { name: "other buttons (B, Select, up)", pad: padOf({ down: [1, 8, 12] }), controls: rest },
        {
            name: "buttons as numbers",
            pad: padOf({ down: [0, 9, 15], asNumbers: true }),
            controls: { stick: 0, dpad: 100, a: true, start: true },
        },
        {
            // Its first axis and first button only: the rest are where its maker put them.
            name: "a pad without the standard mapping",
            pad: padOf({ mapping: "", stick: 0.25, down: [0, 9, 14] }),
            controls: { stick: 25, dpad: 0, a: true, start: false },
        },
        {
            name: "a non-standard pad with buttons as numbers",
            pad: padOf({ mapping: "", down: [0], asNumbers: true }),
            controls: { ...rest, a: true },
        },
        { name: "a standard pad with too few buttons", pad: padOf({ down: [0], count: 4 }), controls: { ...rest, a: true } },
        { name: "a pad with no buttons or axes", pad: { index: 0, mapping: "standard" }, controls: rest },
    ];
    for (const { name, pad, controls } of cases) {
        it(name, () => assert.deepEqual(controlsOf(pad), controls));
    }
});

// A window whose animation frames the test runs one at a time, a navigator
// with the pads the test puts there, and a game that records what it is told.
function following({ getGamepads } = {}) {
    const frames = [];
    const win = new EventTarget();
    let nextFrame = 1;
    win.requestAnimationFrame = (callback) => {
        frames.push(callback);
        return nextFrame++;
    };
    const pads = [];
    const nav = { getGamepads: getGamepads ?? (() => pads) };
    const told = [];
    const game = {
        moveAxis: (...args) => told.push(["moveAxis", ...args]),
        holdButton: (...args) => told.push(["holdButton", ...args]),
        losePad: (...args) => told.push(["losePad", ...args]),
    };
    let padsSeen = 0;
    followGamepads(win, nav, game, () => padsSeen++);
    return {
        win,
        frames,
        pads,
        told,
        padsSeen: () => padsSeen,
        // Runs the frames asked for so far; returns what the game was told in them.
        step() {
            const mark = told.length;
            for (const frame of frames.splice(0)) frame(performance.now());
            return told.slice(mark);
        },
        connect(pad) {
            pads[pad.index] = pad;
            win.dispatchEvent(new Event("gamepadconnected"));
        },
    };
}

describe("following the pads", () => {
    it("reads the pads once at load, and no more while there is none", () => {
        const f = following();
        assert.equal(f.frames.length, 1);
        assert.deepEqual(f.step(), []);
        assert.equal(f.frames.length, 0);
        assert.equal(f.padsSeen(), 0);
    });

    it("takes a pad that was there before the page at load", () => {
        const f = following();
        f.pads[0] = padOf({ down: [0] });
        assert.deepEqual(f.step(), [["holdButton", 0, PadButton.A, true]]);
        assert.equal(f.frames.length, 1);
    });

    it("hands over only what changed, frame by frame", () => {
        const f = following();
        f.step();
        f.connect(padOf()); // at rest: nothing to tell
        assert.deepEqual(f.step(), []);
        f.pads[0] = padOf({ stick: -0.5 });
        assert.deepEqual(f.step(), [["moveAxis", 0, PadAxis.Stick, -50]]);
        assert.deepEqual(f.step(), []);
        f.pads[0] = padOf({ stick: -0.5, down: [0, 15] });
        assert.deepEqual(f.step(), [
            ["moveAxis", 0, PadAxis.Dpad, 100],
            ["holdButton", 0, PadButton.A, true],
        ]);
        f.pads[0] = padOf({ down: [9] });
        assert.deepEqual(f.step(), [
            ["moveAxis", 0, PadAxis.Stick, 0],
            ["moveAxis", 0, PadAxis.Dpad, 0],
            ["holdButton", 0, PadButton.A, false],
            ["holdButton", 0, PadButton.Start, true],
        ]);
        assert.deepEqual(f.step(), []);
    });

    it("tells the pads apart by their index", () => {
        const f = following();
        f.pads[0] = padOf({ index: 0, down: [0] });
        f.pads[2] = padOf({ index: 2, stick: 1 });
        assert.deepEqual(f.step(), [
            ["holdButton", 0, PadButton.A, true],
            ["moveAxis", 2, PadAxis.Stick, 100],
        ]);
    });

    // How browsers show a pad that is gone.
    const gone = [
        ["a null in its place", (pads) => (pads[1] = null)],
        ["no entry at all", (pads) => pads.splice(1, 1)],
        ["a pad no longer connected", (pads) => (pads[1] = { ...pads[1], connected: false })],
    ];
    for (const [name, remove] of gone) {
        it(`loses a pad shown as ${name}, and follows the others still`, () => {
            const f = following();
            f.pads[0] = padOf({ index: 0 });
            f.pads[1] = padOf({ index: 1, down: [0] });
            f.step();
            remove(f.pads);
            assert.deepEqual(f.step(), [["losePad", 1]]);
            assert.equal(f.frames.length, 1);
            assert.deepEqual(f.step(), []);
        });
    }

    it("stops reading when the last pad goes, and starts again when one connects", () => {
        const f = following();
        f.pads[0] = padOf({ down: [0] });
        f.step();
        f.pads.length = 0;
        assert.deepEqual(f.step(), [["losePad", 0]]);
        assert.equal(f.frames.length, 0);
        // Back with A still held: the game, which forgot the pad, hears it again.
        f.connect(padOf({ down: [0] }));
        assert.equal(f.frames.length, 1);
        assert.deepEqual(f.step(), [["holdButton", 0, PadButton.A, true]]);
        assert.equal(f.frames.length, 1);
    });

    it("reads once a frame, however many pads connect meanwhile", () => {
        const f = following();
        f.connect(padOf({ index: 0 }));
        f.connect(padOf({ index: 1 }));
        assert.equal(f.frames.length, 1);
        f.step();
        f.connect(padOf({ index: 2 }));
        assert.equal(f.frames.length, 1);
    });

    it("says once that a pad is there, however often pads come and go", () => {
        const f = following();
        f.step();
        assert.equal(f.padsSeen(), 0);
        f.connect(padOf());
        f.step();
        f.step();
        f.pads.length = 0;
        f.step();
        f.connect(padOf({ index: 1 }));
        f.step();
        assert.equal(f.padsSeen(), 1);
    });

    // A page the browser keeps from its pads throws; an old browser has no getGamepads.
    const without = [
        ["getGamepads throws", { getGamepads: () => { throw new DOMException("denied", "SecurityError"); } }],
        ["getGamepads gives null", { getGamepads: () => null }],
    ];
    for (const [name, options] of without) {
        it(`follows no pad where ${name}`, () => {
            const f = following(options);
            assert.deepEqual(f.step(), []);
            f.win.dispatchEvent(new Event("gamepadconnected"));
            assert.deepEqual(f.step(), []);
            assert.deepEqual([f.frames.length, f.padsSeen()], [0, 0]);
        });
    }

    for (const [name, nav] of [["a navigator without getGamepads", {}], ["no navigator", undefined]]) {
        it(`asks for no frame with ${name}`, () => {
            const win = new EventTarget();
            let framesAsked = 0;
            win.requestAnimationFrame = () => ++framesAsked;
            const game = { moveAxis() {}, holdButton() {}, losePad() {} };
            assert.doesNotThrow(() => followGamepads(win, nav, game));
            win.dispatchEvent(new Event("gamepadconnected"));
            assert.equal(framesAsked, 0);
        });
    }

    it("loses the pads it knew when getGamepads starts to throw", () => {
        let refused = false;
        const pads = [padOf()];
        const f = following({
            getGamepads: () => {
                if (refused) throw new DOMException("denied", "SecurityError");
                return pads;
            },
        });
        f.step();
        refused = true;
        assert.deepEqual(f.step(), [["losePad", 0]]);
        assert.equal(f.frames.length, 0);
    });
});
