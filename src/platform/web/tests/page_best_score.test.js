import assert from "node:assert/strict";
import { describe, it } from "node:test";

import { BestScore, kBestScoreKey, scoreOf } from "../page_best_score.js";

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
    let now = 0;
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
                  writes.push([now, text]);
                  kept.set(key, text);
              },
          };
    const timers = new Map();
    let nextTimer = 1;
    const shown = [];
    const best = new BestScore({
        storage,
        show: (score) => shown.push(score),
        now: () => now,
        setTimer: (callback, ms) => {
            timers.set(nextTimer, { callback, at: now + ms });
            return nextTimer++;
        },
        clearTimer: (id) => timers.delete(id),
    });
    return {
        best,
        shown,
        writes,
        timers,
        stored: () => kept.get(kBestScoreKey),
        // Another tab of the game stores its own best.
        storeElsewhere: (text) => kept.set(kBestScoreKey, text),
        at(ms) {
            now = ms;
            return this;
        },
        // Runs the timers that are due by `ms`, with the clock at each one's time.
        runUntil(ms) {
            for (const [id, { callback, at }] of [...timers].sort((a, b) => a[1].at - b[1].at)) {
                if (at > ms) break;
                timers.delete(id);
                now = at;
                callback();
            }
            now = ms;
        },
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
