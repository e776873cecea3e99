import assert from "node:assert/strict";
import { describe, it } from "node:test";

import { kServersRefreshMs, ScoresBoard } from "../page_scores.js";
import { kNameKey } from "../page_player_name.js";
import { fakeClock } from "./fake_clock.js";

const kId = "a".repeat(32);
const kOther = "b".repeat(32);
const settle = () => new Promise((go) => setImmediate(go));
const line = (rank, name, score, id) => ({ rank, name, score, level: 1, id });

// The board over a title that waits, a server that hands out seed 7 and
// ranks what it is sent (or refuses it with `refusal`), and a view that
// keeps what it was last told.
function board({ refusal = null, stored = {} } = {}) {
    const calls = { submitted: [], boards: 0, watched: [] };
    const items = new Map(Object.entries(stored));
    const storage = { getItem: (key) => items.get(key) ?? null, setItem: (key, text) => items.set(key, text) };
    const view = {
        onTitle: null, ranked: false, games: [], mine: null, offer: null, field: "", note: "", waiting: false,
        showOnTitle(shown) { this.onTitle = shown; },
        showRanked(ranked) { this.ranked = ranked; },
        showGames(games, mine) { Object.assign(this, { games, mine }); },
        showOffer(score, name = "") { Object.assign(this, { offer: score, field: name }); },
        showNote(text) { this.note = text; },
        busy(waiting) { this.waiting = waiting; },
    };
    const state = { waits: true };
    const api = {
        seed: async () => ({ seed: { id: kId, seed: 7, lifetimeMs: 3600000 } }),
        board: async () => {
            calls.boards += 1;
            return calls.submitted.length > 0 ? [line(1, calls.submitted[0].name, 120, kId)] : [];
        },
        submit: async (id, name, replay) => {
            calls.submitted.push({ id, name, replay });
            return refusal ? { error: refusal } : { ranked: { rank: 1, score: 120, level: 1 } };
        },
        replay: async (id) => (id === kOther ? { replay: "AAEC", name: "bob" } : { error: "no ranked game has that id" }),
    };
    const scores = new ScoresBoard({
        api,
        view,
        storage,
        rankFrom: () => state.waits,
        titleWaits: () => state.waits,
        watch: (text, name) => calls.watched.push([text, name]),
        now: () => 0,
        setTimer: () => 0,
        clearTimer: () => {},
    });
    return { scores, view, calls, state, items };
}

// Loads the page, lets the seed come, plays the ranked game to its game over.
async function rankedGameOver(b) {
    b.scores.begin([]);
    await settle();
    b.state.waits = false;
    b.scores.playStarts();
    b.state.waits = true;
    b.scores.gameEnded("REPLAY", 120, { gameOver: true, launchSeed: 7 });
}

describe("the board after a ranked game over", () => {
    it("offers no game without a point, and says why", async () => {
        const b = board();
        b.scores.begin([]);
        await settle();
        b.scores.playStarts();
        b.scores.gameEnded("REPLAY", 0, { gameOver: true, launchSeed: 7 });
        assert.deepEqual([b.view.offer, b.view.note], [null, "A game with no point is not ranked."]);
    });

    it("offers the game under the name last used, on the title", async () => {
        const b = board({ stored: { [kNameKey]: "ann" } });
        await rankedGameOver(b);
        assert.deepEqual([b.view.offer, b.view.field, b.view.onTitle], [120, "ann", true]);
    });

    it("submits it, says its rank, reads the board again with it marked, and keeps the name", async () => {
        const b = board();
        await rankedGameOver(b);
        const boardsBefore = b.calls.boards;
        await b.scores.submit("zed!");
        assert.deepEqual(b.calls.submitted, [{ id: kId, name: "zed!", replay: "REPLAY" }]);
        assert.deepEqual([b.view.note, b.view.offer, b.view.mine], ["ranked 1", null, kId]);
        assert.equal(b.calls.boards, boardsBefore + 1);
        assert.equal(b.view.games[0].name, "zed!");
        assert.equal(b.items.get(kNameKey), "zed!");
    });

    it("sends no name that the board would refuse, and says why", async () => {
        const b = board();
        await rankedGameOver(b);
        await b.scores.submit("ann_");
        assert.equal(b.calls.submitted.length, 0);
        assert.match(b.view.note, /“_”/);
        assert.equal(b.view.offer, 120);
    });

    it("gives the server's reason for a refusal and keeps the offer", async () => {
        const b = board({ refusal: "the game did not end in a game over" });
        await rankedGameOver(b);
        await b.scores.submit("ann");
        assert.equal(b.view.note, "The board refused the game: the game did not end in a game over.");
        assert.equal(b.view.offer, 120);
    });

    it("withdraws the offer when the next game starts", async () => {
        const b = board();
        await rankedGameOver(b);
        b.state.waits = false;
        b.scores.playStarts();
        assert.deepEqual([b.view.offer, b.view.onTitle], [null, false]);
        await b.scores.submit("ann");
        assert.equal(b.calls.submitted.length, 0);
    });

    it("offers nothing for a game not played from the board's seed", async () => {
        const b = board();
        b.scores.begin([]);
        await settle();
        b.scores.gameEnded("REPLAY", 120, { gameOver: true, launchSeed: 99 });
        assert.equal(b.view.offer, null);
        assert.match(b.view.note, /not ranked/);
    });
});

describe("a game watched from the board", () => {
    it("plays its replay as a link's is played", async () => {
        const b = board();
        b.scores.begin([line(1, "bob", 50, kOther)]);
        await b.scores.watchGame(kOther, "bob");
        assert.deepEqual(b.calls.watched, [["AAEC", "bob"]]);
    });

    it("that the board no longer holds is named with the reason", async () => {
        const b = board();
        b.scores.begin([]);
        await b.scores.watchGame(kId, "ann");
        assert.deepEqual(b.calls.watched, []);
        assert.equal(b.view.note, "ann's game cannot be watched: no ranked game has that id.");
    });
});

// Behind a load balancer: the 201 from one server, each board read answered
// by whichever server the test says, in the order the test answers them.
function balanced() {
    const clock = fakeClock();
    const reads = [];
    const view = {
        games: [], mine: null, shown: [],
        showOnTitle() {}, showRanked() {}, showOffer() {}, showNote() {}, busy() {},
        showGames(games, mine) {
            Object.assign(this, { games, mine });
            this.shown.push(games.map(({ rank, name }) => [rank, name]));
        },
    };
    const state = { waits: true };
    const api = {
        seed: async () => ({ seed: { id: kId, seed: 7, lifetimeMs: 3600000 } }),
        board: () => new Promise((answer) => reads.push(answer)),
        submit: async () => ({ ranked: { rank: 2, score: 60, level: 3 } }),
    };
    const scores = new ScoresBoard({
        api, view, storage: null, rankFrom: () => state.waits, titleWaits: () => state.waits, watch: () => {},
        now: clock.now, setTimer: clock.setTimer, clearTimer: clock.clearTimer,
    });
    return {
        scores, view, reads, clock, state,
        // The board read `at` (0 the oldest) answered with `games`.
        async answer(at, games) {
            reads[at](games);
            await settle();
        },
    };
}

// A board without the player's game, and the same with it at rank 2.
const before = [line(1, "ann", 90, kOther), line(2, "bob", 40, "c".repeat(32))];
const after = [line(1, "ann", 90, kOther), line(2, "me", 60, kId), line(3, "bob", 40, "c".repeat(32))];
const kWithMine = [[1, "ann"], [2, "me"], [3, "bob"]];

// Loads the page over `before`, plays the ranked game and submits it: the
// 201 has come, the board read that follows is asked, not answered.
async function rankedBehindBalancer(b) {
    b.scores.begin(before);
    await settle();
    b.state.waits = false;
    b.scores.playStarts();
    b.state.waits = true;
    b.scores.gameEnded("REPLAY", 60, { gameOver: true, launchSeed: 7 });
    b.submitted = b.scores.submit("me");
    await settle();
}

describe("the player's game on the board behind a load balancer", () => {
    it("is on the board at its rank as soon as the 201 comes, before any read", async () => {
        const b = balanced();
        await rankedBehindBalancer(b);
        assert.deepEqual(b.view.shown.at(-1), kWithMine);
        assert.equal(b.view.mine, kId);
    });

    it("stays at its rank, once, on a read from a server whose board lacks it, and on one that holds it", async () => {
        const b = balanced();
        await rankedBehindBalancer(b);
        const readsBefore = b.reads.length;
        await b.answer(readsBefore - 1, before);
        await b.submitted;
        assert.deepEqual(b.view.shown.at(-1), kWithMine);
        b.clock.runUntil(kServersRefreshMs, settle);
        await settle();
        assert.equal(b.reads.length, readsBefore + 1, "read again once the servers' boards have refreshed");
        await b.answer(readsBefore, after);
        assert.deepEqual(b.view.shown.at(-1), kWithMine);
    });

    it("reads the board again once, the servers' refresh after the 201, not before", async () => {
        const b = balanced();
        await rankedBehindBalancer(b);
        const reads = b.reads.length;
        b.clock.runUntil(kServersRefreshMs - 1, settle);
        await settle();
        assert.equal(b.reads.length, reads);
        b.clock.runUntil(kServersRefreshMs, settle);
        await settle();
        assert.equal(b.reads.length, reads + 1);
        b.clock.runUntil(kServersRefreshMs * 10, settle);
        await settle();
        assert.equal(b.reads.length, reads + 1);
    });

    it("takes the server's word once a read holds it: its rank there, and no copy on a later read", async () => {
        const b = balanced();
        await rankedBehindBalancer(b);
        const moved = [line(1, "ann", 90, kOther), line(2, "cy", 80, "d".repeat(32)), { ...after[1], rank: 3 }];
        await b.answer(b.reads.length - 1, moved);
        assert.deepEqual(b.view.shown.at(-1), [[1, "ann"], [2, "cy"], [3, "me"]]);
    });

    it("keeps a later read's board when an earlier read answers after it", async () => {
        const b = balanced();
        await rankedBehindBalancer(b);
        b.clock.runUntil(kServersRefreshMs, settle);
        await settle();
        const [late, first] = [b.reads.length - 2, b.reads.length - 1];
        await b.answer(first, after);
        await b.answer(late, []);
        assert.deepEqual(b.view.shown.at(-1), kWithMine);
    });

    it("is left to the servers' boards for reads begun a minute or more after the 201", async () => {
        const b = balanced();
        await rankedBehindBalancer(b);
        b.clock.runUntil(kServersRefreshMs + 60000, settle);
        await settle();
        b.scores.titleBegins();
        await b.answer(b.reads.length - 1, before);
        assert.deepEqual(b.view.shown.at(-1), [[1, "ann"], [2, "bob"]]);
    });
});
