// The scores server's limits, each at a small setting of its own, on SQLite
// and on PostgreSQL: a client that sends its request a byte a second is cut
// off while others are answered, an address that submits or asks for seeds
// too often is told when to come back, a full queue of replays answers 503
// rather than hang, and a replay that takes too long to play is refused.
// Nothing a limit refuses is stored.
//   node test_api_limits.mjs --server ZELMUR-SCORES --replays ZELMUR_MAKE_RANKED_REPLAY
import { check, info } from '../web/lib/report.mjs';
import { sleep } from '../web/lib/helpers.mjs';
import { askSeed, base64url, board, isRefusal, submit } from './lib/games.mjs';
import { rawExchange, request } from './lib/http.mjs';
import { runScoresTest } from './lib/run_scores_test.mjs';
import { loggedRequests } from './lib/server.mjs';

// Retry-After in whole seconds, from 1 to `most`; NaN where it is not.
function retryAfter(answer, most) {
    const text = answer.headers['retry-after'] ?? '';
    const seconds = /^\d+$/.test(text) ? Number(text) : NaN;
    return seconds >= 1 && seconds <= most ? seconds : NaN;
}

// Fresh games, ready to submit: each { id, seed, replay }.
async function freshGames(server, maker, count, options = {}) {
    const games = [];
    for (let i = 0; i < count; ++i) {
        const { id, seed } = await askSeed(server, options);
        games.push({ id, seed, replay: await maker.make(seed) });
    }
    return games;
}

// A submission whose every byte comes a second after the one before, from
// its head on or from its body on, or a connection that sends nothing: each
// is cut off once the request has taken --request-seconds, while other
// clients are answered meanwhile, and nothing of it is stored.
async function slowClients({ serve, maker }) {
    const kSeconds = 3;
    const server = await serve(['--request-seconds', String(kSeconds), '--fastest-pace', '2000',
                                '--seed-every', '0', '--submit-every', '0']);
    const play = maker();
    const slow = await freshGames(server, play, 2);
    const whole = (game) => {
        const body = JSON.stringify({ name: 'slow', replay: base64url(game.replay) });
        return [`POST /api/games/${game.id}/replay HTTP/1.1\r\nHost: scores\r\nContent-Type: application/json\r\n` +
                `Content-Length: ${body.length}\r\nConnection: close\r\n\r\n`, body];
    };
    const bytes = (text) => [...text];
    const [slowHead, slowBody] = slow.map(whole);
    const variants = [
        { what: 'a submission sent a byte a second from its head on', chunks: bytes(slowHead.join('')) },
        { what: 'a submission whose head comes at once and its body a byte a second',
          chunks: [slowBody[0], ...bytes(slowBody[1])] },
        { what: 'a connection that sends nothing', chunks: [] },
    ];
    const cut = variants.map(({ chunks }) => rawExchange(server, chunks, { everyMs: 1000 }));
    let cutOff = false;
    Promise.all(cut).then(() => { cutOff = true; });

    // Meanwhile: the board read and a whole game ranked, as many times as
    // they fit before the slow ones are cut off.
    const [other] = await freshGames(server, play, 1);
    const answers = [];
    answers.push(await submit(server, other.id, { name: 'quick', replay: other.replay }));
    while (!cutOff && answers.length < 100) {
        answers.push(await request(server, 'GET', '/api/board'));
        await sleep(200);  // paces the reads, so that a few fall in the slow clients' time
    }
    const ends = await Promise.all(cut);
    check(`other clients are answered meanwhile: ${answers.length} answers, ` +
          `${answers.filter((a) => a.status === 200 || a.status === 201).length} of them 200 or 201, ` +
          `the slowest in ${Math.max(...answers.map((a) => a.ms))} ms`,
          answers.length >= 3 && answers[0].status === 201 && answers.slice(1).every((a) => a.status === 200));
    for (const [i, { what, chunks }] of variants.entries()) {
        const end = ends[i];
        check(`${what}: cut off after ${end.closedAfterMs} ms, ${end.sent} of ${chunks.length} bytes sent` +
              (end.text ? `, answered ${JSON.stringify(end.text.split('\r\n')[0])}` : ''),
              // Not at the first second between two bytes, nor long after the limit.
              end.closedAfterMs >= 2000 && end.closedAfterMs <= kSeconds * 1000 + 10000 &&
              (chunks.length === 0 || end.sent < chunks.length) && !/^HTTP\/1\.1 2/.test(end.text));
    }
    const games = await board(server);
    check(`nothing of the slow submissions is stored: ${games.map((g) => g.name).join(', ')}`,
          games.length === 1 && games[0].name === 'quick');
    for (const game of slow) {
        const again = await submit(server, game.id, { name: 'slow', replay: game.replay });
        check(`a game cut off still takes its replay sent at once: ${again.status}`, again.status === 201);
    }
}

// 200 submissions a second from one address: the bucket's worth are
// ranked, the rest answered 429 with Retry-After and not stored, and other
// addresses keep buckets of their own; behind a proxy, the last address of
// X-Forwarded-For is the client, and a client cannot pick its own. The
// bucket gains one a minute here, so that none comes during the test; a
// server of its own, one every 2 seconds, shows Retry-After is the wait.
async function submitTooOften({ serve, maker }) {
    const kBurst = 3;
    const limits = (every) => ['--fastest-pace', '2000', '--seed-every', '0', '--submit-burst', String(kBurst),
                               '--submit-every', String(every)];
    const server = await serve(limits(60));
    const play = maker();
    const [spare, ...games] = await freshGames(server, play, 21);
    const began = Date.now();
    const answers = await Promise.all(games.map(async (game, i) => {
        await sleep(i * 5);  // 200 a second
        return submit(server, game.id, { name: 'ann', replay: game.replay });
    }));
    const tookMs = Date.now() - began;
    const ranked = answers.filter((a) => a.status === 201).length;
    const refused = answers.filter((a) => a.status === 429);
    check(`20 submissions in ${tookMs} ms from one address: ${ranked} ranked, ${refused.length} answered 429 ` +
          `(statuses ${answers.map((a) => a.status).join(' ')})`,
          ranked === kBurst && refused.length === answers.length - kBurst);
    check(`every 429 says when to come back (Retry-After ${[...new Set(refused.map((a) => a.headers['retry-after']))].join(', ')})`,
          refused.length > 0 && refused.every((a) => isRefusal(a) && retryAfter(a, 60) > 0));
    check('only the ranked games are on the board', (await board(server)).length === ranked);

    const forged = await submit(server, spare.id, { name: 'bob', replay: spare.replay },
                                { headers: { 'X-Forwarded-For': '10.0.0.9' } });
    check(`without --trust-proxy, X-Forwarded-For gives no bucket of its own: ${forged.status}`, forged.status === 429);
    const [elsewhere] = await freshGames(server, play, 1, { from: '127.0.0.2' });
    const fromElsewhere = await submit(server, elsewhere.id, { name: 'bob', replay: elsewhere.replay }, { from: '127.0.0.2' });
    check(`another address meanwhile: ${fromElsewhere.status}`, fromElsewhere.status === 201);
    await server.stop();

    const proxied = await serve([...limits(60), '--trust-proxy']);
    const behind = await freshGames(proxied, play, kBurst + 3);
    const via = (game, forwarded) => submit(proxied, game.id, { name: 'ann', replay: game.replay },
                                            { headers: { 'X-Forwarded-For': forwarded } });
    const statuses = [];
    for (const game of behind.slice(0, kBurst + 1)) statuses.push((await via(game, '10.1.1.1')).status);
    const lastNew = await via(behind[kBurst + 1], '10.1.1.1, 10.1.1.1, 10.2.2.2');
    const firstNew = await via(behind[kBurst + 2], '10.2.2.2, 10.1.1.1');
    check(`behind a proxy: ${kBurst + 1} from 10.1.1.1 (${statuses.join(' ')}), then one whose last address ` +
          `is new (${lastNew.status}) and one that names a new one first (${firstNew.status})`,
          statuses.slice(0, kBurst).every((s) => s === 201) && statuses[kBurst] === 429 &&
          lastNew.status === 201 && firstNew.status === 429);
    // Each of those requests' own line, once written, names the address the
    // server took for its client.
    const sentVia = [...statuses.map((status, i) => ({ game: behind[i], status, address: '10.1.1.1' })),
                     { game: behind[kBurst + 1], status: lastNew.status, address: '10.2.2.2' },
                     { game: behind[kBurst + 2], status: firstNew.status, address: '10.1.1.1' }];
    const lines = await loggedRequests(proxied, sentVia.map(({ game, status, address }) =>
        ({ method: 'POST', path: `/api/games/${game.id}/replay`, status, address })));
    const addresses = proxied.log.map((line) => line.split(' ')[1]);
    check(`the log names the client behind the proxy: ${[...new Set(addresses)].join(', ')} ` +
          `(${lines.filter(Boolean).length} of the ${lines.length} requests through it logged with theirs)`,
          lines.every(Boolean));
    await proxied.stop();

    // The wait the server asks for is the rule itself.
    const kEvery = 2;
    const refilling = await serve([...limits(kEvery), '--submit-burst', '1']);
    const pair = await freshGames(refilling, play, 2);
    const first = await submit(refilling, pair[0].id, { name: 'ann', replay: pair[0].replay });
    const second = await submit(refilling, pair[1].id, { name: 'ann', replay: pair[1].replay });
    const wait = retryAfter(second, kEvery);
    check(`one a burst, one every ${kEvery} s: ${first.status}, then ${second.status} with Retry-After ` +
          `${second.headers['retry-after']}`, first.status === 201 && second.status === 429 && wait > 0);
    await sleep(wait * 1000);
    const later = await submit(refilling, pair[1].id, { name: 'ann', replay: pair[1].replay });
    check(`the refused game sent again after Retry-After: ${later.status}`, later.status === 201);
}

// A second seed within --seed-every: 429 with Retry-After; another address
// is served, and the first once its time has come.
async function seedsTooOften({ serve }) {
    const kEvery = 2;
    const server = await serve(['--seed-every', String(kEvery)]);
    const first = await request(server, 'POST', '/api/games');
    const expires = Date.parse(first.json?.expires ?? '');
    const lifetimeHours = (expires - Date.now()) / 3600000;
    check(`a seed: ${first.status} ${first.text}`,
          first.status === 201 && /^[0-9a-f]{32}$/.test(first.json.id) && Number.isInteger(first.json.seed) &&
          first.json.seed >= 0 && first.json.seed < 2 ** 32 && Math.abs(lifetimeHours - 6) < 0.05);
    const second = await request(server, 'POST', '/api/games');
    check(`a second seed at once: ${second.status}, Retry-After ${second.headers['retry-after']}`,
          second.status === 429 && isRefusal(second) && retryAfter(second, kEvery) > 0);
    const elsewhere = await request(server, 'POST', '/api/games', { from: '127.0.0.3' });
    check(`a seed for another address meanwhile: ${elsewhere.status}`, elsewhere.status === 201);
    await sleep(retryAfter(second, kEvery) * 1000);
    const later = await request(server, 'POST', '/api/games');
    check(`a seed after Retry-After: ${later.status}`, later.status === 201 && later.json.id !== first.json.id);
}

// One thread to play replays and room for one more to wait: long games sent
// at once are each ranked or answered 503 with Retry-After, none left
// hanging, and a game turned away is ranked when sent again.
async function fullQueue({ serve, maker }) {
    const server = await serve(['--replay-threads', '1', '--replay-queue', '1', '--fastest-pace', '1000000',
                                '--seed-every', '0', '--submit-every', '0']);
    const games = await freshGames(server, maker(['--frames', '15000']), 8);
    const began = Date.now();
    const answers = await Promise.all(games.map((game) => submit(server, game.id, { name: 'ann', replay: game.replay })
        .catch((error) => ({ status: String(error), headers: {}, ms: Date.now() - began }))));
    const busy = answers.filter((a) => a.status === 503);
    const ranked = answers.filter((a) => a.status === 201);
    check(`8 long games at once: ${ranked.length} ranked, ${busy.length} answered 503, the last in ` +
          `${Date.now() - began} ms (statuses ${answers.map((a) => a.status).join(' ')})`,
          ranked.length >= 2 && busy.length >= 1 && ranked.length + busy.length === answers.length);
    check(`each 503 says when to come back (Retry-After ${[...new Set(busy.map((a) => a.headers['retry-after']))].join(', ')})`,
          busy.length > 0 && busy.every((a) => isRefusal(a) && /^\d+$/.test(a.headers['retry-after'] ?? '')));
    check('only the ranked games are on the board', (await board(server)).length === ranked.length);
    const turnedAway = games[answers.findIndex((a) => a.status === 503)];
    const again = await submit(server, turnedAway.id, { name: 'ann', replay: turnedAway.replay });
    check(`a game turned away, sent again once the queue is free: ${again.status}`, again.status === 201);
}

// A replay that takes longer to play than --replay-seconds is refused, and
// not stored; the same game on a server that allows the time is ranked.
async function longestPlay({ serve, maker }) {
    const open = ['--fastest-pace', '1000000', '--seed-every', '0', '--submit-every', '0'];
    // A game the server takes a third of a second to play.
    const hurried = await serve([...open, '--replay-seconds', '0.05']);
    const { id, seed } = await askSeed(hurried);
    const replay = await maker(['--frames', '30000']).make(seed);
    const refused = await submit(hurried, id, { name: 'ann', replay });
    check(`a game of 30000 frames and more, given 0.05 s to play: ${refused.status} in ${refused.ms} ms ${refused.text}`,
          refused.status === 422 && isRefusal(refused) && (await board(hurried)).length === 0);
    await hurried.stop();
    const patient = await serve(open);
    const ranked = await submit(patient, id, { name: 'ann', replay });
    check(`the same game given the default time: ${ranked.status} in ${ranked.ms} ms`, ranked.status === 201);
    info(`the game took ${ranked.ms} ms to be ranked`);
}

await runScoresTest([
    { name: 'slow clients', label: 'slow', run: slowClients },
    { name: 'submitting too often', label: 'submit_often', run: submitTooOften },
    { name: 'seeds too often', label: 'seeds_often', run: seedsTooOften },
    { name: 'a full queue', label: 'queue', run: fullQueue },
    { name: 'the longest play', label: 'longest', run: longestPlay },
]);
