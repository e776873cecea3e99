// The API's steps as a page takes them: a seed asked for, a game played from
// it, its replay submitted; and the board read.
import { request } from './http.mjs';

export const base64url = (bytes) => Buffer.from(bytes).toString('base64url');

// askSeed(server, options): the 201's { id, seed, expires }, or throws.
export async function askSeed(server, options = {}) {
    const answer = await request(server, 'POST', '/api/games', options);
    if (answer.status !== 201) throw new Error(`a seed was refused: ${answer.status} ${answer.text}`);
    return answer.json;
}

// submit(server, id, fields, options): the server's answer to a submission
// of `fields` (an object: { name, replay } with the replay's bytes or a
// string), sent as JSON.
export function submit(server, id, { name, replay }, options = {}) {
    const body = { name, replay: replay instanceof Uint8Array ? base64url(replay) : replay };
    return request(server, 'POST', `/api/games/${id}/replay`, { ...options, body });
}

// playAndSubmit(server, maker, name): a seed asked for, played by `maker`
// and submitted: { id, seed, replay, answer }.
export async function playAndSubmit(server, maker, name, options = {}) {
    const { id, seed } = await askSeed(server, options);
    const replay = await maker.make(seed);
    const answer = await submit(server, id, { name, replay }, options);
    return { id, seed, replay, answer };
}

// board(server, limit): the board's games, or throws.
export async function board(server, limit = 100) {
    const answer = await request(server, 'GET', `/api/board?limit=${limit}`);
    if (answer.status !== 200) throw new Error(`the board was not read: ${answer.status} ${answer.text}`);
    return answer.json.games;
}

// A refusal as the API words every one: JSON with a reason in `error`.
export const isRefusal = (answer) =>
    /^application\/json/.test(answer.headers['content-type'] ?? '') &&
    typeof answer.json?.error === 'string' && answer.json.error.length > 0;
