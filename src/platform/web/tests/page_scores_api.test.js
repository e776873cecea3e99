import assert from "node:assert/strict";
import { describe, it } from "node:test";

import { lifetimeMs, ScoresApi } from "../page_scores_api.js";

const kId = "3f2a".padEnd(32, "0");
const kLine = { rank: 1, name: "ann", score: 1234, level: 7, date: "2026-12-19T14:03:11Z", id: kId };

// A host answering every request with `status`, `body` (text) and `headers`,
// recording what it was asked; `throws`: no answer at all.
function host({ status = 200, body = "", headers = {}, throws = false } = {}) {
    const asked = [];
    const fetch = async (path, init) => {
        asked.push({ path, ...init });
        if (throws) throw new TypeError("Failed to fetch");
        return { status, headers: new Headers(headers), text: async () => body };
    };
    return { api: new ScoresApi({ fetch, now: () => Date.parse("2026-12-19T14:00:00Z") }), asked };
}

const json = (value) => JSON.stringify(value);

describe("finding the board", () => {
    const hosts = [
        { name: "the scores server's board", host: { body: json({ games: [kLine] }) }, lines: 1 },
        { name: "an empty board", host: { body: json({ games: [] }) }, lines: 0 },
        { name: "a static host's 404 page", host: { status: 404, body: "<h1>Not found</h1>" }, lines: null },
        { name: "a static host answering every path with its page", host: { body: "<!doctype html>" }, lines: null },
        { name: "JSON that is no board", host: { body: json({ board: "off" }) }, lines: null },
        { name: "a line without its id", host: { body: json({ games: [{ ...kLine, id: undefined }] }) }, lines: null },
        { name: "a line with a score in words", host: { body: json({ games: [{ ...kLine, score: "1234" }] }) }, lines: null },
        { name: "the server's stale board of 503", host: { status: 503, body: json({ error: "down" }) }, lines: null },
        { name: "no network, or a page opened from a file", host: { throws: true }, lines: null },
    ];
    for (const { name, host: given, lines } of hosts) {
        it(`${name}: ${lines === null ? "no board" : `${lines} lines`}`, async () => {
            const { api, asked } = host(given);
            const board = await api.board(10);
            assert.equal(board === null ? null : board.length, lines);
            assert.deepEqual(asked.map(({ path }) => path), ["api/board?limit=10"]);
        });
    }

    it("keeps of a line only what the page shows", async () => {
        const { api } = host({ body: json({ games: [kLine] }) });
        assert.deepEqual(await api.board(), [{ rank: 1, name: "ann", score: 1234, level: 7, id: kId }]);
    });
});

describe("asking for a seed", () => {
    it("posts to api/games and reads the seed, its id and its lifetime by the server's clock", async () => {
        const { api, asked } = host({
            status: 201,
            body: json({ id: kId, seed: 4000000000, expires: "2026-12-19T20:00:00Z" }),
            headers: { Date: "Sat, 19 Dec 2026 15:00:00 GMT" },
        });
        assert.deepEqual(await api.seed(), { seed: { id: kId, seed: 4000000000, lifetimeMs: 5 * 3600000 } });
        assert.deepEqual([asked[0].path, asked[0].method], ["api/games", "POST"]);
    });

    const answers = [
        { name: "429 with Retry-After", host: { status: 429, body: json({ error: "soon" }), headers: { "Retry-After": "3" } }, want: { retryMs: 3000 } },
        { name: "503 without it", host: { status: 503, body: json({ error: "down" }) }, want: { retryMs: 2000 } },
        { name: "429 with a date for Retry-After", host: { status: 429, headers: { "Retry-After": "Sat, 19 Dec 2026 15:00:00 GMT" } }, want: { retryMs: 2000 } },
        { name: "a seed beyond 32 bits", host: { status: 201, body: json({ id: kId, seed: 2 ** 32, expires: "x" }) }, want: { error: "the board answered 201" } },
        { name: "an id that is no game's", host: { status: 201, body: json({ id: "../board", seed: 1 }) }, want: { error: "the board answered 201" } },
        { name: "a refusal in words", host: { status: 400, body: json({ error: "no" }) }, want: { error: "no" } },
        { name: "no answer", host: { throws: true }, want: { error: "the board could not be reached" } },
    ];
    for (const { name, host: given, want } of answers) {
        it(`${name}: ${json(want)}`, async () => assert.deepEqual(await host(given).api.seed(), want));
    }
});

describe("a seed's lifetime", () => {
    const now = Date.parse("2026-12-19T14:00:00Z");
    const cases = [
        ["by the server's Date", "2026-12-19T20:00:00Z", "Sat, 19 Dec 2026 14:30:00 GMT", 5.5 * 3600000],
        ["by the page's clock without one", "2026-12-19T20:00:00Z", null, 6 * 3600000],
        ["a minute at least, for a page whose clock is far ahead", "2026-12-19T10:00:00Z", null, 60000],
        ["a minute for an expiry that does not read", "soon", null, 60000],
    ];
    for (const [name, expires, date, ms] of cases) {
        it(name, () => assert.equal(lifetimeMs(expires, date, now), ms));
    }
});

describe("submitting a game", () => {
    it("posts the name and the replay as JSON to the game's own address", async () => {
        const { api, asked } = host({ status: 201, body: json({ id: kId, rank: 4, score: 1234, level: 7, frames: 3620 }) });
        assert.deepEqual(await api.submit(kId, "ann", "AAEC"), { ranked: { rank: 4, score: 1234, level: 7 } });
        assert.equal(asked[0].path, `api/games/${kId}/replay`);
        assert.equal(asked[0].method, "POST");
        assert.equal(asked[0].headers["Content-Type"], "application/json");
        assert.deepEqual(JSON.parse(asked[0].body), { name: "ann", replay: "AAEC" });
    });

    it("gives the server's reason for a refusal", async () => {
        const { api } = host({ status: 422, body: json({ error: "the game has been ranked already" }) });
        assert.deepEqual(await api.submit(kId, "ann", "AAEC"), { error: "the game has been ranked already" });
    });

    it("sends nothing for an id that is no game's", async () => {
        const { api, asked } = host();
        assert.ok((await api.submit("../../board", "ann", "AAEC")).error);
        assert.equal(asked.length, 0);
    });
});

describe("a ranked game's replay", () => {
    it("is read from the game's address", async () => {
        const { api, asked } = host({ body: json({ id: kId, name: "ann", score: 1, level: 0, replay: "AAEC" }) });
        assert.deepEqual(await api.replay(kId), { replay: "AAEC", name: "ann" });
        assert.equal(asked[0].path, `api/games/${kId}/replay`);
    });

    it("that the board does not hold gives its reason", async () => {
        const { api } = host({ status: 404, body: json({ error: "no ranked game has that id" }) });
        assert.deepEqual(await api.replay(kId), { error: "no ranked game has that id" });
    });
});
