import assert from "node:assert/strict";
import { describe, it } from "node:test";

import { BestScore, kBestReplayKey, kBestScoreKey, scoreOf } from "../page_best_score.js";
import { fakeClock } from "./fake_clock.js";

describe("a stored best score", () => {
    const cases = [
        ["0", 0],
        ["1234", 1234],
        ["007", 7],
        ["2147483647", 2147483647], // the top of the game's 32-bit score
        ["2147483648", null],
        ["99999999999", null],
        ["-5", null],
        ["", null],
        [" 12", null],
        ["12\n", null],
        ["1.5", null],
        ["1e3", null],
        ["0x10", null],
        ["١٢", null], // digits, but not the ASCII ones the page writes
        ["twelve", null],
        [null, null], // nothing stored
        [undefined, null],
        [42, null], // only text comes out of a storage
    ];
    for (const [text, score] of cases) {
        it(`${JSON.stringify(text)} reads as ${score}`, () => assert.equal(scoreOf(text), score));
    }
});

// A best score with a hand-set clock and timers the test runs, over a storage
// that records its writes with their times. `items` null: no storage at all.
function keeper({ items = {}, throwing = false } = {}) {
    const clock = fakeClock();
    const writes = [];
    const kept = new Map(Object.entries(items ?? {}));
    const storage = throwing
        ? {
              getItem() {
                  throw new DOMException("denied", "SecurityError");
              },
              setItem() {
                  throw new DOMException("denied", "SecurityError");
              },
          }
        : items && {
              getItem: (key) => kept.get(key) ?? null,
              setItem: (key, text) => {
                  writes.push([clock.now(), text]);
                  kept.set(key, text);
              },
          };
    const shown = [];
    const { now, setTimer, clearTimer } = clock;
    const best = new BestScore({ storage, show: (score) => shown.push(score), now, setTimer, clearTimer });
    return {
        best,
        shown,
        writes,
        timers: clock.timers,
        stored: () => kept.get(kBestScoreKey),
        // Another tab of the game stores its own best.
        storeElsewhere: (text) => kept.set(kBestScoreKey, text),
        at(ms) {
            clock.set(ms);
            return this;
        },
        // Runs the timers that are due by `ms`, with the clock at each one's time.
        runUntil: (ms) => clock.runUntil(ms),
    };
}

describe("the best score", () => {
    const starts = [
        { name: "a stored best", items: { [kBestScoreKey]: "120" }, shown: 120 },
        { name: "nothing stored", items: {}, shown: null },
        { name: "a stored value that is no score", items: { [kBestScoreKey]: "-3" }, shown: null },
        { name: "no storage", items: null, shown: null },
    ];
    for (const { name, items, shown } of starts) {
        it(`shows ${shown} at once with ${name}`, () => {
            assert.deepEqual(keeper({ items }).shown, [shown]);
        });
    }

    it("shows a new best at once and ignores what does not beat it", () => {
        const k = keeper({ items: { [kBestScoreKey]: "120" } });
        for (const score of [50, 120, 0, -1, 2.5, NaN, 121, 121, 130, 125]) k.best.offer(score);
        assert.deepEqual(k.shown, [120, 121, 130]);
        k.runUntil(10_000);
        assert.equal(k.stored(), "130");
    });

    it("takes a first score of play as the first best", () => {
        const k = keeper();
        k.best.offer(0); // the score before the first point is no best
        k.best.offer(10);
        assert.deepEqual(k.shown, [null, 10]);
        assert.equal(k.stored(), "10");
    });

    it("stores at most every 250 ms while the score climbs, with one timer waiting, and the last score last", () => {
        const k = keeper();
        k.at(1000).best.offer(10); // the first new best is stored at once
        k.at(1100).best.offer(20);
        k.at(1200).best.offer(30);
        assert.equal(k.timers.size, 1);
        assert.deepEqual([...k.timers.values()].map(({ at }) => at), [1250]);
        k.runUntil(1300);
        k.at(1400).best.offer(40);
        k.at(1450).best.offer(50);
        k.runUntil(1600);
        assert.deepEqual(k.writes, [[1000, "10"], [1250, "30"], [1500, "50"]]);
        assert.equal(k.timers.size, 0);
        // 250 ms after the last write, a new best is stored at once again.
        k.at(1750).best.offer(60);
        assert.deepEqual(k.writes.at(-1), [1750, "60"]);
        assert.equal(k.timers.size, 0);
    });

    it("stores what waits at once when the page goes, and the timer no more", () => {
        const k = keeper();
        k.at(0).best.offer(10);
        k.at(100).best.offer(20);
        k.best.flush();
        assert.deepEqual(k.writes, [[0, "10"], [100, "20"]]);
        assert.equal(k.timers.size, 0);
        k.runUntil(10_000);
        k.best.flush(); // nothing waits: nothing is written again
        assert.equal(k.writes.length, 2);
    });

    it("leaves a higher best that another tab stored meanwhile", () => {
        const k = keeper({ items: { [kBestScoreKey]: "100" } });
        k.storeElsewhere("500");
        k.at(1000).best.offer(200);
        assert.equal(k.stored(), "500");
        k.storeElsewhere("250");
        k.at(2000).best.offer(300);
        assert.equal(k.stored(), "300");
    });

    it("keeps the best for the visit, silently, where every call to the storage throws", (t) => {
        const error = t.mock.method(console, "error");
        const warn = t.mock.method(console, "warn");
        const log = t.mock.method(console, "log");
        const k = keeper({ throwing: true });
        k.at(0).best.offer(10);
        k.at(100).best.offer(20);
        k.runUntil(1000);
        k.at(1000).best.offer(15);
        k.best.offer(30);
        k.best.flush();
        assert.deepEqual(k.shown, [null, 10, 20, 30]);
        assert.deepEqual([error, warn, log].map((spy) => spy.mock.callCount()), [0, 0, 0]);
    });
});

// A best score over a storage of items by key, with the replays' texts
// standing for replays whose final score the text ends with ("r120": 120).
function keeperOfReplays(items = {}, { refuse = () => false } = {}) {
    const kept = new Map(Object.entries(items));
    const storage = {
        getItem: (key) => kept.get(key) ?? null,
        setItem: (key, text) => {
            if (refuse(key, text)) throw new DOMException("full", "QuotaExceededError");
            kept.set(key, text);
        },
        removeItem: (key) => kept.delete(key),
    };
    const buttons = [];
    // The clock stands still: a write within 250 ms of the last waits for the flush.
    const best = new BestScore({
        storage,
        show: () => {},
        showReplay: (shown) => buttons.push(shown),
        now: () => 0,
        setTimer: () => 1,
        clearTimer: () => {},
    });
    const scoreOfReplay = (text) => (/^r[0-9]+$/.test(text) ? Number(text.slice(1)) : null);
    return {
        best,
        buttons,
        storage: kept,
        read: () => best.keepStoredReplay(scoreOfReplay),
        stored: () => [kept.get(kBestScoreKey) ?? null, kept.get(kBestReplayKey) ?? null],
    };
}

describe("the best game's replay", () => {
    const stored = [
        { name: "the replay of the best score", replay: "r120", kept: true },
        { name: "a replay of another score", replay: "r90", kept: false },
        { name: "something that is no replay", replay: "garbage", kept: false },
    ];
    for (const { name, replay, kept } of stored) {
        it(`${kept ? "is kept" : "is dropped from storage"} where storage holds ${name}`, () => {
            const k = keeperOfReplays({ [kBestScoreKey]: "120", [kBestReplayKey]: replay });
            k.read();
            assert.equal(k.best.replay, kept ? replay : null);
            assert.deepEqual(k.buttons, kept ? [true] : []);
            assert.deepEqual(k.stored(), ["120", kept ? replay : null]);
        });
    }

    it("is dropped where storage holds a replay and no best score", () => {
        const k = keeperOfReplays({ [kBestReplayKey]: "r0" });
        k.read();
        assert.deepEqual(k.stored(), [null, null]);
    });

    it("is that of the first game to reach the best, stored with it at once", () => {
        const k = keeperOfReplays({ [kBestScoreKey]: "100" });
        k.read();
        k.best.offerReplay("r50", 50); // no best
        assert.deepEqual([k.best.replay, k.stored()], [null, ["100", null]]);
        k.best.offerReplay("r100", 100); // the stored best's own game is not known: the first to reach it
        k.best.offerReplay("r100-again", 100);
        assert.deepEqual([k.best.replay, k.stored()], ["r100", ["100", "r100"]]);
        k.best.offerReplay("r130", 130);
        assert.deepEqual([k.best.replay, k.stored()], ["r130", ["130", "r130"]]);
        assert.deepEqual(k.buttons, [true, true]);
    });

    it("leaves storage while a game in play passes it, until that game's own replay comes", () => {
        const k = keeperOfReplays();
        k.best.offerReplay("r100", 100);
        k.best.offer(150);
        k.best.flush();
        assert.deepEqual(k.stored(), ["150", null]);
        // The last game's replay stays for the page until the new one comes.
        assert.equal(k.best.replay, "r100");
        k.best.offerReplay("r160", 160);
        assert.deepEqual(k.stored(), ["160", "r160"]);
    });

    it("goes, and the score stays, where storage has no room for it", () => {
        const k = keeperOfReplays({}, { refuse: (key, text) => key === kBestReplayKey && text === "r200" });
        k.best.offerReplay("r100", 100);
        k.best.offerReplay("r200", 200);
        assert.deepEqual(k.stored(), ["200", null]);
        // Kept for the visit all the same.
        assert.equal(k.best.replay, "r200");
    });

    it("is not stored over a higher best that another tab stored", () => {
        const k = keeperOfReplays();
        k.storage.set(kBestScoreKey, "500");
        k.storage.set(kBestReplayKey, "r500");
        k.best.offerReplay("r200", 200);
        assert.deepEqual(k.stored(), ["500", "r500"]);
    });

    it("is forgotten where it turns out not to play", () => {
        const k = keeperOfReplays({ [kBestScoreKey]: "120", [kBestReplayKey]: "r120" });
        k.read();
        k.best.dropReplay();
        assert.deepEqual([k.best.replay, k.stored(), k.buttons], [null, ["120", null], [true, false]]);
    });
});
