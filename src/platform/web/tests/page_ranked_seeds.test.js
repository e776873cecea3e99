import assert from "node:assert/strict";
import { describe, it } from "node:test";

import { RankedSeeds } from "../page_ranked_seeds.js";
import { fakeClock } from "./fake_clock.js";

const kHour = 3600000;
const settle = () => new Promise((go) => setImmediate(go));

// The seeds over a page whose title waits until play is begun, a server
// whose answers the test gives one by one, and timers the test runs.
function page() {
    const clock = fakeClock();
    const asked = [];
    const ranked = [];
    const shown = [];
    const state = { waits: true };
    const seeds = new RankedSeeds({
        ask: () => new Promise((answer) => asked.push(answer)),
        rankFrom: (seed) => {
            if (!state.waits) return false;
            ranked.push(seed);
            return true;
        },
        titleWaits: () => state.waits,
        showRanked: (on) => shown.push(on),
        now: clock.now,
        setTimer: clock.setTimer,
        clearTimer: clock.clearTimer,
    });
    return {
        seeds,
        asked,
        ranked,
        shown,
        state,
        // The server's answer to the oldest question not yet answered.
        async answer(reply) {
            asked.shift()(reply);
            await settle();
        },
        async handOut(id, seed, lifetimeMs = 6 * kHour) {
            await this.answer({ seed: { id, seed, lifetimeMs } });
        },
        // Runs the timers due by `ms`, with the clock at each one's time.
        runUntil: (ms) => clock.runUntil(ms, settle),
        pending: () => clock.timers.size,
    };
}

describe("a ranked title", () => {
    it("starts over from the seed that comes while it waits, and its game over is the board's game", async () => {
        const p = page();
        p.seeds.titleBegins();
        assert.equal(p.asked.length, 1);
        await p.handOut("a".repeat(32), 77);
        assert.deepEqual(p.ranked, [77]);
        assert.deepEqual(p.shown, [false, true]);
        p.state.waits = false;
        assert.equal(p.seeds.gameEnded({ gameOver: true, launchSeed: 77 }), "a".repeat(32));
    });

    const ends = [
        { name: "a quit", how: { gameOver: false, launchSeed: 77 } },
        { name: "a game from another launch", how: { gameOver: true, launchSeed: 78 } },
        { name: "a game begun at a game over", how: { gameOver: true, launchSeed: null } },
    ];
    for (const { name, how } of ends) {
        it(`is not offered by ${name}`, async () => {
            const p = page();
            p.seeds.titleBegins();
            await p.handOut("a".repeat(32), 77);
            assert.equal(p.seeds.gameEnded(how), null);
        });
    }

    it("is no title's once play began before the seed came: the seed waits for the next title", async () => {
        const p = page();
        p.seeds.titleBegins();
        p.state.waits = false;
        await p.handOut("b".repeat(32), 5);
        assert.deepEqual(p.ranked, []);
        assert.equal(p.seeds.gameEnded({ gameOver: true, launchSeed: 123 }), null);
        p.state.waits = true;
        p.seeds.titleBegins();
        assert.deepEqual([p.ranked, p.asked.length], [[5], 0]);
    });

    it("asks anew after a game played from its seed, and keeps an unplayed one for the next title", async () => {
        const p = page();
        p.seeds.titleBegins();
        await p.handOut("c".repeat(32), 9);
        // Escape on the title: nothing was played from it.
        p.seeds.titleBegins();
        assert.deepEqual([p.ranked, p.asked.length], [[9, 9], 0]);
        p.seeds.gameEnded({ gameOver: false, launchSeed: 9 });
        p.seeds.titleBegins();
        assert.equal(p.asked.length, 1);
    });

    it("asks once at a time, however many titles begin meanwhile", async () => {
        const p = page();
        p.seeds.titleBegins();
        p.seeds.titleBegins();
        p.seeds.titleBegins();
        assert.equal(p.asked.length, 1);
        await p.handOut("d".repeat(32), 1);
        assert.deepEqual(p.ranked, [1]);
    });
});

describe("a server that asks the page to wait", () => {
    it("is asked again after its Retry-After while the title waits", async () => {
        const p = page();
        p.seeds.titleBegins();
        await p.answer({ retryMs: 2000 });
        await p.runUntil(1999);
        assert.equal(p.asked.length, 0);
        await p.runUntil(2000);
        assert.equal(p.asked.length, 1);
        await p.handOut("e".repeat(32), 3);
        assert.deepEqual(p.ranked, [3]);
    });

    it("is not asked again once play has begun: the next title asks", async () => {
        const p = page();
        p.seeds.titleBegins();
        await p.answer({ retryMs: 2000 });
        p.state.waits = false;
        await p.runUntil(5000);
        assert.equal(p.asked.length, 0);
        p.state.waits = true;
        p.seeds.titleBegins();
        assert.equal(p.asked.length, 1);
    });

    it("that refuses outright is not asked again until the next title", async () => {
        const p = page();
        p.seeds.titleBegins();
        await p.answer({ error: "the board could not be reached" });
        await p.runUntil(kHour);
        assert.deepEqual([p.asked.length, p.pending()], [0, 0]);
    });
});

describe("a seed whose time runs out", () => {
    it("while its title waits, is replaced by a new one", async () => {
        const p = page();
        p.seeds.titleBegins();
        await p.handOut("f".repeat(32), 10, kHour);
        await p.runUntil(kHour);
        assert.equal(p.asked.length, 1);
        assert.equal(p.shown.at(-1), false);
        await p.handOut("0".repeat(32), 11);
        assert.deepEqual(p.ranked, [10, 11]);
        assert.equal(p.seeds.gameEnded({ gameOver: true, launchSeed: 11 }), "0".repeat(32));
    });

    it("once play has begun, stays the game's", async () => {
        const p = page();
        p.seeds.titleBegins();
        await p.handOut("f".repeat(32), 10, kHour);
        p.state.waits = false;
        await p.runUntil(2 * kHour);
        assert.equal(p.asked.length, 0);
        assert.equal(p.seeds.gameEnded({ gameOver: true, launchSeed: 10 }), "f".repeat(32));
    });

    it("while held for the next title, is dropped for a new one", async () => {
        const p = page();
        p.seeds.titleBegins();
        p.state.waits = false;
        await p.handOut("1".repeat(32), 20, kHour);
        await p.runUntil(kHour + 1);
        p.state.waits = true;
        p.seeds.titleBegins();
        assert.deepEqual([p.ranked, p.asked.length], [[], 1]);
    });
});
