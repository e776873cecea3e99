// The scores server's API (docs/scores-api.md), asked on the page's own
// origin by relative addresses, so that a page served under a sub-path asks
// its own server. Every call resolves, never rejects: a host that is no
// scores server (a static host's 404 page, no network, a page opened from a
// file) answers as one that has nothing.

const kGameId = /^[0-9a-f]{32}$/;
const kHighestSeed = 0xffffffff;
// A server that says "later" without saying when is asked again after this.
const kDefaultRetryMs = 2000;
// A seed's lifetime is read against the server's clock where it sends one;
// against a page's clock far off the server's it could come out as nothing,
// and the page would ask for a seed again and again.
const kShortestLifetimeMs = 60000;

const isCount = (value) => Number.isInteger(value) && value >= 0;

// One line of the board as the page shows it, or null where it is none.
function boardLine(line) {
    if (typeof line !== "object" || line === null) return null;
    const { rank, name, score, level, id } = line;
    if (!isCount(rank) || rank < 1 || !isCount(score) || !isCount(level)) return null;
    if (typeof name !== "string" || typeof id !== "string" || !kGameId.test(id)) return null;
    return { rank, name, score, level, id };
}

// The board's lines, or null where the answer is no board.
export function boardOf(body) {
    if (typeof body !== "object" || body === null || !Array.isArray(body.games)) return null;
    const lines = body.games.map(boardLine);
    return lines.includes(null) ? null : lines;
}

// Retry-After in milliseconds: whole seconds as the server sends them.
export function retryAfterMs(headers) {
    const text = headers?.get?.("Retry-After") ?? "";
    return /^[0-9]{1,6}$/.test(text.trim()) ? Number(text.trim()) * 1000 : kDefaultRetryMs;
}

// How long a seed lives from now, in milliseconds: its expiry less the
// server's time of answer (its Date header), or the page's own where none.
export function lifetimeMs(expires, date, nowMs) {
    const end = Date.parse(expires);
    if (Number.isNaN(end)) return kShortestLifetimeMs;
    const served = Date.parse(date ?? "");
    return Math.max(kShortestLifetimeMs, end - (Number.isNaN(served) ? nowMs : served));
}

export class ScoresApi {
    // `fetch`: the window's fetch; `now()`: the page's clock in milliseconds.
    constructor({ fetch, now = () => Date.now() }) {
        this.fetch = fetch;
        this.now = now;
    }

    // {status, headers, body} with the body read as JSON (null where it is
    // not), or null where nothing answered.
    async ask(path, init = {}) {
        try {
            const response = await this.fetch(path, { cache: "no-store", ...init });
            const text = await response.text();
            let body = null;
            try {
                body = JSON.parse(text);
            } catch {
                // Not JSON: a static host's page, say.
            }
            return { status: response.status, headers: response.headers, body };
        } catch {
            return null;
        }
    }

    // The best `limit` games, or null where no board answers.
    async board(limit = 10) {
        const answer = await this.ask(`api/board?limit=${limit}`);
        return answer?.status === 200 ? boardOf(answer.body) : null;
    }

    // A seed for a ranked game: {seed: {id, seed, lifetimeMs}}, {retryMs}
    // where the server asks the page to come back later, or {error}.
    async seed() {
        const answer = await this.ask("api/games", { method: "POST" });
        if (!answer) return { error: "the board could not be reached" };
        if (answer.status === 429 || answer.status === 503) return { retryMs: retryAfterMs(answer.headers) };
        const { id, seed, expires } = answer.body ?? {};
        if (answer.status !== 201 || typeof id !== "string" || !kGameId.test(id) || !isCount(seed) ||
            seed > kHighestSeed) {
            return { error: refusal(answer) };
        }
        return { seed: { id, seed, lifetimeMs: lifetimeMs(expires, answer.headers?.get?.("Date"), this.now()) } };
    }

    // Submits a ranked game's replay: {ranked: {rank, score, level}}, or {error}.
    async submit(id, name, replay) {
        if (!kGameId.test(id)) return { error: "the game has no id of the board's" };
        const answer = await this.ask(`api/games/${id}/replay`, {
            method: "POST",
            headers: { "Content-Type": "application/json" },
            body: JSON.stringify({ name, replay }),
        });
        if (!answer) return { error: "the board could not be reached" };
        const { rank, score, level } = answer.body ?? {};
        if (answer.status !== 201 || !isCount(rank) || !isCount(score) || !isCount(level)) {
            return { error: refusal(answer) };
        }
        return { ranked: { rank, score, level } };
    }

    // A ranked game's replay as base64url text: {replay, name}, or {error}.
    async replay(id) {
        if (!kGameId.test(id)) return { error: "the game has no id of the board's" };
        const answer = await this.ask(`api/games/${id}/replay`);
        if (!answer) return { error: "the board could not be reached" };
        const { replay, name } = answer.body ?? {};
        if (answer.status !== 200 || typeof replay !== "string") return { error: refusal(answer) };
        return { replay, name: typeof name === "string" ? name : "" };
    }
}

// The server's reason for a refusal, in its words where it gave some.
function refusal(answer) {
    const error = answer.body?.error;
    return typeof error === "string" && error !== "" ? error : `the board answered ${answer.status}`;
}
