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
// The window keeps Chromium's own reading of the pads, as measured: on from a
// "gamepadconnected" listener or a getGamepads() call while the page shows,
// off while it is hidden or once its last pad listener goes; shown again, on
// for a page that ever asked.
function following({ getGamepads } = {}) {
    const frames = new Map();
    const win = new EventTarget();
    let nextFrame = 1;
    win.requestAnimationFrame = (callback) => {
        frames.set(nextFrame, callback);
        return nextFrame++;
    };
    win.cancelAnimationFrame = (id) => frames.delete(id);
    const listeners = new Set();
    const browser = { shown: true, asked: false, reads: false };
    const add = win.addEventListener.bind(win);
    const remove = win.removeEventListener.bind(win);
    win.addEventListener = (type, callback) => {
        add(type, callback);
        if (type !== "gamepadconnected") return;
        listeners.add(callback);
        browser.reads ||= browser.shown;
    };
    win.removeEventListener = (type, callback) => {
        remove(type, callback);
        if (type !== "gamepadconnected" || !listeners.delete(callback)) return;
        if (listeners.size === 0) browser.reads = false;
    };
    const pads = [];
    const give = getGamepads ?? (() => pads);
    const nav = {
        getGamepads: () => {
            browser.asked = true;
            browser.reads ||= browser.shown;
            return give();
        },
    };
    const told = [];
    const game = {
        moveAxis: (...args) => told.push(["moveAxis", ...args]),
        holdButton: (...args) => told.push(["holdButton", ...args]),
        losePad: (...args) => told.push(["losePad", ...args]),
    };
    let padsSeen = 0;
    const following = followGamepads(win, nav, game, () => padsSeen++);
    return {
        win,
        frames,
        pads,
        told,
        padsSeen: () => padsSeen,
        want: (listening) => following.want(listening),
        listeners: () => listeners.size,
        browserReads: () => browser.reads,
        // The page hidden, or shown again, as Chromium takes it.
        show(shown) {
            browser.shown = shown;
            browser.reads = shown && (browser.asked || listeners.size > 0);
        },
        // Runs the frames asked for so far; returns what the game was told in them.
        step() {
            const mark = told.length;
            const due = [...frames.values()];
            frames.clear();
            for (const frame of due) frame(performance.now());
            return told.slice(mark);
        },
        connect(pad) {
            pads[pad.index] = pad;
            win.dispatchEvent(new Event("gamepadconnected"));
        },
    };
}

describe("following the pads", () => {
    it("listens, and reads the pads once at load, and no more while there is none", () => {
        const f = following();
        assert.equal(f.frames.size, 1);
        assert.deepEqual(f.step(), []);
        assert.equal(f.frames.size, 0);
        assert.equal(f.padsSeen(), 0);
        assert.equal(f.listeners(), 1);
    });

    it("takes a pad that was there before the page at load", () => {
        const f = following();
        f.pads[0] = padOf({ down: [0] });
        assert.deepEqual(f.step(), [["holdButton", 0, PadButton.A, true]]);
        assert.equal(f.frames.size, 1);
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
            assert.equal(f.frames.size, 1);
            assert.deepEqual(f.step(), []);
        });
    }

    it("stops reading when the last pad goes, and starts again when one connects", () => {
        const f = following();
        f.pads[0] = padOf({ down: [0] });
        f.step();
        f.pads.length = 0;
        assert.deepEqual(f.step(), [["losePad", 0]]);
        assert.equal(f.frames.size, 0);
        // Back with A still held: the game, which forgot the pad, hears it again.
        f.connect(padOf({ down: [0] }));
        assert.equal(f.frames.size, 1);
        assert.deepEqual(f.step(), [["holdButton", 0, PadButton.A, true]]);
        assert.equal(f.frames.size, 1);
    });

    it("reads once a frame, however many pads connect meanwhile", () => {
        const f = following();
        f.connect(padOf({ index: 0 }));
        f.connect(padOf({ index: 1 }));
        assert.equal(f.frames.size, 1);
        f.step();
        f.connect(padOf({ index: 2 }));
        assert.equal(f.frames.size, 1);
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
            assert.deepEqual([f.frames.size, f.padsSeen()], [0, 0]);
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
        assert.equal(f.frames.size, 0);
    });
});

// The game says where a pad may be in use (want): in play, in a replay
// watched and on the title it may; paused or hidden, only once a pad has been
// seen in this visit.
describe("listening only where a pad may be in use", () => {
    // Each leaves the page not listening, with no pad seen, and the browser
    // reading no pad.
    const away = [
        ["before the load's read", () => {}],
        ["after the load's read", (f) => f.step()],
        ["after play where none was", (f) => {
            f.step();
            f.want(true);
            f.step();
        }],
    ];
    for (const [name, before] of away) {
        it(`while it may not, ${name}: no listener, no frame asked, and the browser reads no pad`, () => {
            const f = following();
            before(f);
            f.want(false);
            assert.deepEqual([f.listeners(), f.frames.size, f.browserReads()], [0, 0, false]);
            f.win.dispatchEvent(new Event("gamepadconnected"));
            assert.deepEqual([f.frames.size, f.step()], [0, []]);
        });
    }

    it("shown again while paused, leaves the browser reading no pad", () => {
        const f = following();
        f.step();
        f.want(false);
        f.show(false);
        f.want(false);
        f.show(true);
        // The game, told the page shows, still paused.
        f.want(false);
        assert.deepEqual([f.listeners(), f.browserReads()], [0, false]);
    });

    it("listens once again where a pad may be in use, and finds one that connected meanwhile", () => {
        const f = following();
        f.step();
        f.want(false);
        f.pads[0] = padOf({ down: [0] });
        f.want(true);
        f.want(true);
        assert.deepEqual([f.listeners(), f.frames.size, f.browserReads()], [1, 1, true]);
        assert.deepEqual(f.step(), [["holdButton", 0, PadButton.A, true]]);
        assert.equal(f.padsSeen(), 1);
    });

    it("once a pad has been seen, listens on while paused, and reads each frame while it is there", () => {
        const f = following();
        f.connect(padOf());
        f.step();
        f.want(false);
        assert.deepEqual([f.listeners(), f.frames.size], [1, 1]);
        f.pads[0] = padOf({ down: [9] });
        assert.deepEqual(f.step(), [["holdButton", 0, PadButton.Start, true]]);
        f.pads.length = 0;
        assert.deepEqual(f.step(), [["losePad", 0]]);
        // Gone, and back while the game is still paused.
        f.want(false);
        f.connect(padOf({ down: [0] }));
        assert.deepEqual(f.step(), [["holdButton", 0, PadButton.A, true]]);
    });
});
