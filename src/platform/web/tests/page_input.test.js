import assert from "node:assert/strict";
import { describe, it } from "node:test";

import { Key } from "../browser_game.js";
import { gameKeyOf, listenForInput, pictureOf, wheelNotches } from "../page_input.js";

describe("keys", () => {
    const cases = [
        [{ key: "ArrowLeft", code: "ArrowLeft" }, Key.Left],
        [{ key: "Left", code: "" }, Key.Left], // older browsers' names
        [{ key: "ArrowRight", code: "ArrowRight" }, Key.Right],
        [{ key: "Right", code: "" }, Key.Right],
        [{ key: " ", code: "Space" }, Key.Space],
        [{ key: "Spacebar", code: "" }, Key.Space],
        [{ key: "Unidentified", code: "Space" }, Key.Space], // by its place when the name says nothing
        [{ key: "Escape", code: "Escape" }, Key.Escape],
        [{ key: "Esc", code: "" }, Key.Escape],
        [{ key: "p", code: "KeyP" }, Key.Pause],
        [{ key: "P", code: "KeyP" }, Key.Pause], // with Shift or Caps Lock
        [{ key: "π", code: "KeyP" }, Key.Pause], // another layout's letter on P's place
        [{ key: "m", code: "KeyM" }, Key.Mute],
        [{ key: "m", code: "Semicolon" }, Key.Mute], // AZERTY puts M where QWERTY has ;
        [{ key: "M", code: "Semicolon" }, Key.Mute], // the same with Shift or Caps Lock
        [{ key: "ь", code: "KeyM" }, Key.Mute], // a Cyrillic layout's letter on M's place
        [{ key: ",", code: "KeyM" }, null], // AZERTY's comma on QWERTY's M: a sign, not M
        [{ key: "f", code: "KeyF" }, Key.Fast], // a replay watched four times as fast
        [{ key: "F", code: "KeyF" }, Key.Fast],
        [{ key: "а", code: "KeyF" }, Key.Fast], // a Cyrillic layout's letter on F's place
        [{ key: "u", code: "KeyF" }, null], // Dvorak's U on QWERTY's F
        [{ key: "l", code: "KeyP" }, null], // Dvorak's L on QWERTY's P
        [{ key: "a", code: "KeyA" }, null],
        [{ key: "ArrowUp", code: "ArrowUp" }, null],
        [{ key: "Enter", code: "Enter" }, null],
    ];
    for (const [event, key] of cases) {
        it(`${JSON.stringify(event)} is ${key}`, () => assert.equal(gameKeyOf(event), key));
    }
});

describe("wheel notches, positive up as on the desktop", () => {
    // deltaY grows downward; deltaMode 0 is pixels, 1 lines, 2 pages.
    const cases = [
        { deltaY: 100, deltaMode: 0, notches: -1 },
        { deltaY: -100, deltaMode: 0, notches: 1 },
        { deltaY: 300, deltaMode: 0, notches: -3 },
        { deltaY: 50, deltaMode: 0, notches: -0.5 },
        { deltaY: 3, deltaMode: 1, notches: -1 },
        { deltaY: -6, deltaMode: 1, notches: 2 },
        { deltaY: 1, deltaMode: 1, notches: -1 / 3 },
        { deltaY: 1, deltaMode: 2, notches: -1 },
    ];
    for (const { deltaY, deltaMode, notches } of cases) {
        it(`deltaY ${deltaY} in mode ${deltaMode} is ${notches}`, () => {
            assert.ok(Math.abs(wheelNotches(deltaY, deltaMode) - notches) < 1e-12);
        });
    }
});

describe("a pointer's place in the picture", () => {
    // The canvas shown at 400 x 300 from (10, 20): the picture is 800 x 600.
    const box = { left: 10, top: 20, width: 400, height: 300 };
    const cases = [
        { client: [10, 20], picture: [0, 0] },
        { client: [210, 170], picture: [400, 300] },
        { client: [210.4, 170.6], picture: [400, 301] },
        { client: [409.9, 319.9], picture: [799, 599] },
        { client: [0, 0], picture: [-20, -40] }, // dragged out of the canvas: still a direction
    ];
    for (const { client, picture } of cases) {
        it(`(${client}) on the page is (${picture}) in the picture`, () => {
            const point = pictureOf(client[0], client[1], box, 800, 600);
            assert.deepEqual([point.x, point.y], picture);
        });
    }
});

// The page's events, sent to a stand-in window and canvas, and what reaches the game.
function listening({ pressAccepted = true } = {}) {
    const win = new EventTarget();
    const captured = [];
    const canvas = {
        width: 800,
        height: 600,
        getBoundingClientRect: () => ({ left: 0, top: 0, width: 400, height: 300 }),
        setPointerCapture: (id) => captured.push(id),
    };
    // What reaches the game as input; the gestures that only let sound start
    // are counted apart.
    const calls = [];
    const gestures = [];
    const record = (name, result) => (...args) => {
        calls.push([name, ...args]);
        return result;
    };
    let sending = "";
    const game = {
        pressKey: record("pressKey"),
        turnWheel: record("turnWheel"),
        pressPointer: record("pressPointer", pressAccepted),
        movePointer: record("movePointer"),
        releasePointer: record("releasePointer"),
        gesture: () => gestures.push(sending),
    };
    listenForInput(win, canvas, game);
    const send = (type, fields = {}) => {
        const event = Object.assign(new Event(type, { cancelable: true }), fields);
        sending = type;
        win.dispatchEvent(event);
        return event;
    };
    return { send, calls, captured, gestures };
}

describe("the keyboard", () => {
    it("sends a key's first press only: the desktop turns key repeat off", () => {
        const { send, calls } = listening();
        send("keydown", { key: "ArrowLeft", code: "ArrowLeft" });
        send("keydown", { key: "ArrowLeft", code: "ArrowLeft", repeat: true });
        assert.deepEqual(calls, [["pressKey", Key.Left]]);
    });

    it("keeps the arrows and Space, repeated or not, from scrolling the page", () => {
        const { send } = listening();
        for (const [key, code] of [["ArrowLeft", "ArrowLeft"], ["ArrowRight", "ArrowRight"], [" ", "Space"]]) {
            assert.ok(send("keydown", { key, code }).defaultPrevented, key);
            assert.ok(send("keydown", { key, code, repeat: true }).defaultPrevented, `${key} repeated`);
        }
    });

    it("leaves other keys and the browser's shortcuts to the browser", () => {
        const { send, calls } = listening();
        const events = [
            send("keydown", { key: "F5", code: "F5" }),
            send("keydown", { key: "ArrowLeft", code: "ArrowLeft", altKey: true }),
            send("keydown", { key: "ArrowRight", code: "ArrowRight", ctrlKey: true }),
        ];
        assert.deepEqual(calls, []);
        assert.ok(events.every((event) => !event.defaultPrevented));
    });
});

describe("gestures that let sound start", () => {
    // A browser that stopped the sound starts it again only in a gesture's
    // handler: a key of any kind, a lifted finger or button, a click.
    const cases = [
        { name: "a key the game ignores", type: "keydown", fields: { key: "a", code: "KeyA" } },
        { name: "a lifted finger", type: "touchend", fields: {} },
        { name: "a lifted button", type: "pointerup", fields: { pointerId: 9 } },
        { name: "a click", type: "click", fields: {} },
    ];
    for (const { name, type, fields } of cases) {
        it(`${name} is one`, () => {
            const { send, gestures } = listening();
            send(type, fields);
            assert.deepEqual(gestures, [type]);
        });
    }

    it("a browser's shortcut is none", () => {
        const { send, gestures } = listening();
        send("keydown", { key: "r", code: "KeyR", ctrlKey: true });
        assert.deepEqual(gestures, []);
    });
});

describe("the wheel", () => {
    it("turns in notches, positive up, and does not scroll the page", () => {
        const { send, calls } = listening();
        const down = send("wheel", { deltaY: 100, deltaMode: 0 });
        send("wheel", { deltaY: -3, deltaMode: 1 });
        send("wheel", { deltaY: 0, deltaX: 40, deltaMode: 0 }); // sideways: nothing to turn
        assert.ok(down.defaultPrevented);
        assert.deepEqual(calls, [["turnWheel", -1], ["turnWheel", 1]]);
    });
});

describe("pointers", () => {
    it("press, drag and release in picture pixels, captured while down", () => {
        const { send, calls, captured } = listening();
        send("pointerdown", { pointerId: 7, clientX: 100, clientY: 75 });
        send("pointermove", { pointerId: 7, clientX: 300, clientY: 150 });
        send("pointerup", { pointerId: 7, clientX: 300, clientY: 150 });
        assert.deepEqual(calls, [["pressPointer", 200, 150], ["movePointer", 600, 300], ["releasePointer"]]);
        assert.deepEqual(captured, [7]);
    });

    it("follow one pointer at a time: a second finger neither steers nor releases", () => {
        const { send, calls } = listening();
        send("pointerdown", { pointerId: 1, clientX: 0, clientY: 0 });
        send("pointerdown", { pointerId: 2, clientX: 10, clientY: 10 });
        send("pointermove", { pointerId: 2, clientX: 20, clientY: 20 });
        send("pointerup", { pointerId: 2 });
        assert.deepEqual(calls.map(([name]) => name), ["pressPointer"]);
        send("pointercancel", { pointerId: 1 });
        send("pointermove", { pointerId: 1, clientX: 5, clientY: 5 });
        assert.deepEqual(calls.map(([name]) => name), ["pressPointer", "releasePointer"]);
    });

    it("take a mouse pressed again as the same pointer, though its release was missed outside the page", () => {
        const { send, calls } = listening();
        send("pointerdown", { pointerId: 1, clientX: 0, clientY: 0 });
        send("pointerdown", { pointerId: 1, clientX: 40, clientY: 30 });
        assert.deepEqual(calls, [["pressPointer", 0, 0], ["pressPointer", 80, 60]]);
    });

    it("do not steer after a press that only launched a new game", () => {
        const { send, calls, captured } = listening({ pressAccepted: false });
        send("pointerdown", { pointerId: 3, clientX: 0, clientY: 0 });
        send("pointermove", { pointerId: 3, clientX: 50, clientY: 50 });
        send("pointerup", { pointerId: 3 });
        assert.deepEqual(calls, [["pressPointer", 0, 0]]);
        assert.deepEqual(captured, []);
    });

    it("let a right button or a long touch steer rather than open a menu", () => {
        const { send } = listening();
        assert.ok(send("contextmenu").defaultPrevented);
    });
});
