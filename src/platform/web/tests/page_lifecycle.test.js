import assert from "node:assert/strict";
import { describe, it } from "node:test";

import { recoverLostContext } from "../page_context.js";
import { followVisibility } from "../page_lifecycle.js";
import { ScreenWakeLock } from "../page_wake_lock.js";

const send = (target, type) => {
    const event = new Event(type, { cancelable: true });
    target.dispatchEvent(event);
    return event;
};

// A document whose visibility the test sets.
function documentSeen(visibilityState = "visible") {
    const doc = new EventTarget();
    doc.visibilityState = visibilityState;
    return doc;
}

describe("the page in and out of sight", () => {
    // Each event, with the document's visibility at that moment, and what
    // the game is told.
    const cases = [
        { event: "visibilitychange", on: "document", visibility: "hidden", seen: false },
        { event: "visibilitychange", on: "document", visibility: "visible", seen: true },
        { event: "pagehide", on: "window", visibility: "visible", seen: false },
        { event: "pageshow", on: "window", visibility: "visible", seen: true },
        { event: "freeze", on: "document", visibility: "hidden", seen: false },
        { event: "resume", on: "document", visibility: "visible", seen: true },
        { event: "resume", on: "document", visibility: "hidden", seen: false }, // woken behind another tab
    ];
    for (const { event, on, visibility, seen } of cases) {
        it(`${event} with the page ${visibility}: ${seen ? "seen" : "not seen"}`, () => {
            const doc = documentSeen();
            const win = new EventTarget();
            const told = [];
            followVisibility(doc, win, { setVisible: (visible) => told.push(visible) });
            doc.visibilityState = visibility;
            send(on === "document" ? doc : win, event);
            assert.deepEqual(told, [true, seen]);
        });
    }

    it("tells a page loaded behind another tab at once", () => {
        const told = [];
        followVisibility(documentSeen("hidden"), new EventTarget(), { setVisible: (v) => told.push(v) });
        assert.deepEqual(told, [false]);
    });
});

describe("a lost WebGL context", () => {
    // Timers the test runs by hand.
    function lostContext({ restores = true } = {}) {
        const canvas = new EventTarget();
        const calls = [];
        const timers = {
            waiting: new Map(),
            next: 1,
            setTimeout(callback, ms) {
                this.waiting.set(this.next, { callback, ms });
                return this.next++;
            },
            clearTimeout(id) {
                this.waiting.delete(id);
            },
            runAll() {
                for (const [id, { callback }] of this.waiting) {
                    this.waiting.delete(id);
                    callback();
                }
            },
        };
        const game = {
            loseContext: () => calls.push("loseContext"),
            restoreContext: () => {
                calls.push("restoreContext");
                return restores;
            },
        };
        const page = { showContextLost: (lost) => calls.push(`message ${lost ? "shown" : "taken away"}`) };
        recoverLostContext(canvas, game, page, timers, 4000);
        return { canvas, calls, timers };
    }

    it("asks the browser for the context back and pauses the game meanwhile", () => {
        const { canvas, calls } = lostContext();
        assert.equal(send(canvas, "webglcontextlost").defaultPrevented, true);
        assert.deepEqual(calls, ["loseContext"]);
    });

    it("draws again when the context is back, with no message", () => {
        const { canvas, calls, timers } = lostContext();
        send(canvas, "webglcontextlost");
        send(canvas, "webglcontextrestored");
        timers.runAll();
        assert.deepEqual(calls, ["loseContext", "restoreContext", "message taken away"]);
    });

    it("says so when the context stays away, and takes the message away if it comes back late", () => {
        const { canvas, calls, timers } = lostContext();
        send(canvas, "webglcontextlost");
        assert.deepEqual([...timers.waiting.values()].map(({ ms }) => ms), [4000]);
        timers.runAll();
        send(canvas, "webglcontextrestored");
        assert.deepEqual(calls, ["loseContext", "message shown", "restoreContext", "message taken away"]);
    });

    it("says so when the picture cannot be made in the context that came back", () => {
        const { canvas, calls } = lostContext({ restores: false });
        send(canvas, "webglcontextlost");
        send(canvas, "webglcontextrestored");
        assert.deepEqual(calls, ["loseContext", "restoreContext", "message shown"]);
    });
});

describe("the screen kept on", () => {
    // A Screen Wake Lock whose requests the test answers.
    function wakeLockWith({ refuse = false } = {}) {
        const doc = documentSeen();
        const locks = [];
        const api = {
            request(type) {
                assert.equal(type, "screen");
                if (refuse) return Promise.reject(new Error("NotAllowedError"));
                const lock = new EventTarget();
                lock.released = false;
                lock.release = () => {
                    lock.released = true;
                    return Promise.resolve();
                };
                locks.push(lock);
                return Promise.resolve(lock);
            },
        };
        const wake = new ScreenWakeLock({ wakeLock: api }, doc);
        return { wake, doc, locks };
    }
    const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

    it("is held during play and let go at a pause", async () => {
        const { wake, locks } = wakeLockWith();
        wake.want(true);
        await settle();
        assert.deepEqual(locks.map((lock) => lock.released), [false]);
        wake.want(false);
        assert.deepEqual(locks.map((lock) => lock.released), [true]);
    });

    it("is asked for again when play goes on after the browser let it go in a hidden page", async () => {
        const { wake, doc, locks } = wakeLockWith();
        wake.want(true);
        await settle();
        doc.visibilityState = "hidden";
        locks[0].released = true;
        send(locks[0], "release");
        send(doc, "visibilitychange");
        assert.equal(locks.length, 1, "not asked for while hidden");
        doc.visibilityState = "visible";
        send(doc, "visibilitychange");
        await settle();
        assert.equal(locks.length, 2);
    });

    it("is let go at once where play paused while the browser answered", async () => {
        const { wake, locks } = wakeLockWith();
        wake.want(true);
        wake.want(false);
        await settle();
        assert.deepEqual(locks.map((lock) => lock.released), [true]);
    });

    it("changes nothing where it is refused or missing", async () => {
        const { wake } = wakeLockWith({ refuse: true });
        assert.doesNotThrow(() => wake.want(true));
        await settle();
        const bare = new ScreenWakeLock({}, documentSeen());
        assert.doesNotThrow(() => bare.want(true));
    });
});
