// The scores server's API as a page meets it, on SQLite and on PostgreSQL:
// real games ranked and read back, the board's order and length, every kind
// of refused submission (and that a refusal stores nothing), the log, and
// the program's start and stop.
//   node test_api.mjs --server ZELMUR-SCORES --replays ZELMUR_MAKE_RANKED_REPLAY
import { check } from '../web/lib/report.mjs';
import { sleep, waitFor } from '../web/lib/helpers.mjs';
import { askSeed, base64url, board, isRefusal, playAndSubmit, submit } from './lib/games.mjs';
import { rawExchange, request } from './lib/http.mjs';
import { replayFields } from './lib/replay_fields.mjs';
import { runScoresTest } from './lib/run_scores_test.mjs';
import { cpuTicks, exitOf, loggedRequests } from './lib/server.mjs';
import { gzipSync } from 'node:zlib';

// A server that ranks a scripted game at once and limits no one.
const kOpen = ['--fastest-pace', '2000', '--seed-every', '0', '--submit-every', '0'];

const kIsoSecond = /^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ$/;

// Bytes that no game wrote, the same in every run.
function noise(count, seed = 12345) {
    const bytes = new Uint8Array(count);
    let state = seed;
    for (let i = 0; i < count; ++i) {
        state = (Math.imul(state, 1103515245) + 12345) >>> 0;
        bytes[i] = state >>> 24;
    }
    return bytes;
}

// A copy of the replay with the byte at `at` changed by `change`.
function edited(replay, at, change) {
    const copy = Uint8Array.from(replay);
    copy[at] = change(copy[at]);
    return copy;
}

function sameBytes(a, b) {
    return Buffer.from(a).equals(Buffer.from(b));
}

// A real game ranked: its answer, its line on the board, and its replay
// given back byte for byte.
async function rankedGame({ serve, maker }) {
    const server = await serve(kOpen);
    const { id, replay, answer } = await playAndSubmit(server, maker(['--frames', '300']), 'ann');
    const fields = replayFields(replay);
    check(`a game of ${fields.frames} frames scoring ${fields.score} at level ${fields.level} is ranked first: ` +
          `${answer.status} ${answer.text}`,
          answer.status === 201 && answer.json.id === id && answer.json.rank === 1 &&
          answer.json.score === fields.score && answer.json.level === fields.level &&
          answer.json.frames === fields.frames && fields.score > 0);
    const games = await board(server);
    check(`the board holds it with its name, score and level: ${JSON.stringify(games)}`,
          games.length === 1 && games[0].rank === 1 && games[0].name === 'ann' && games[0].id === id &&
          games[0].score === fields.score && games[0].level === fields.level && kIsoSecond.test(games[0].date));
    const back = await request(server, 'GET', `/api/games/${id}/replay`);
    check(`its replay is given back as it was sent: ${back.status}`,
          back.status === 200 && /^application\/json/.test(back.headers['content-type']) &&
          back.json.id === id && back.json.name === 'ann' && back.json.score === fields.score &&
          back.json.level === fields.level && back.json.date === games[0].date &&
          sameBytes(Buffer.from(back.json.replay, 'base64url'), replay) && !back.json.replay.includes('='));
}

// Games of several scores, ties among them, in the order a board must show
// them, and the board's limit.
async function boardOrder({ serve, maker }) {
    const server = await serve(kOpen);
    // Frames of play before the player lets every shot by, once it has its
    // first point: scores from a shot or two (four games of 0 frames, which
    // tie at a shot's points or near it) to a few thousand, sent out of order.
    const playFor = [600, 0, 1200, 150, 0, 300, 900, 0, 450, 750, 0, 1500];
    const ranked = [];
    const wrongRanks = [];
    const rankOne = async (frames) => {
        const name = `game ${ranked.length}`;
        const { id, replay, answer } = await playAndSubmit(server, maker(['--frames', String(frames)]), name);
        if (answer.status !== 201) throw new Error(`${name} was refused: ${answer.status} ${answer.text}`);
        const { score, level } = replayFields(replay);
        // Best first; a tie goes after the games ranked before it.
        const rank = ranked.filter((game) => game.score >= score).length + 1;
        ranked.splice(rank - 1, 0, { id, name, score, level });
        if (answer.json.rank !== rank) wrongRanks.push(`${name} (${score}): ${answer.json.rank}, not ${rank}`);
    };
    for (const frames of playFor) await rankOne(frames);
    // The seeds are the server's: where no two games happen to tie, more
    // games that stop at their first point (each scoring 10, 20 or so) are
    // ranked until two do.
    const tied = () => new Set(ranked.map((game) => game.score)).size < ranked.length;
    for (let extra = 0; extra < 10 && !tied(); ++extra) await rankOne(0);
    check(`each game's answer gives its rank among those ranked before it: ${wrongRanks.join('; ') || 'all'}`,
          wrongRanks.length === 0);
    // Four games that stop at their first point score a shot or two: some tie.
    const scores = ranked.map((game) => game.score);
    check(`the games reach ${new Set(scores).size} different scores, some of them tied`,
          new Set(scores).size >= 6 && new Set(scores).size < scores.length);
    const games = await board(server, 100);
    const shown = games.map((g) => `${g.rank}:${g.name}:${g.score}:${g.level}:${g.id}`);
    const expected = ranked.map((g, i) => `${i + 1}:${g.name}:${g.score}:${g.level}:${g.id}`);
    check(`the board shows best first, ties in the order they were ranked: ${games.map((g) => g.score).join(' ')}`,
          JSON.stringify(shown) === JSON.stringify(expected));

    const limits = [
        { query: '?limit=1', status: 200, length: 1 },
        { query: '?limit=100', status: 200, length: ranked.length },
        { query: '', status: 200, length: 10 },
        { query: '?limit=0', status: 400 },
        { query: '?limit=101', status: 400 },
        { query: '?limit=abc', status: 400 },
        { query: '?limit=5x', status: 400 },
        { query: '?limit=-1', status: 400 },
    ];
    for (const { query, status, length } of limits) {
        const answer = await request(server, 'GET', `/api/board${query}`);
        const ok = answer.status === status && (status === 200
            ? answer.json.games.length === length &&
              JSON.stringify(answer.json.games) === JSON.stringify(games.slice(0, length))
            : isRefusal(answer));
        check(`the board${query || ' without a limit'}: ${answer.status}` +
              (status === 200 ? `, ${answer.json?.games?.length} games` : ` ${answer.text}`), ok);
    }
}

// Every refusal of a submission, with its status, and that nothing of it is
// stored: the board is as it was, and an id refused for what was sent
// before its replay was played still takes its real game; one whose replay
// was played and refused takes no other.
async function refusals({ serve, maker }) {
    const server = await serve(kOpen);
    const play = maker(['--frames', '200']);
    const quit = maker(['--frames', '100', '--quit']);
    const noPoint = maker(['--no-point']);
    // One game on the board first, so that "unchanged" compares something.
    const first = await playAndSubmit(server, play, 'first');
    if (first.answer.status !== 201) throw new Error(`the first game was refused: ${first.answer.text}`);

    const otherSeed = async (seed) => play.make(seed === 0xffffffff ? 1 : seed + 1);
    const moveAt = (replay) => {
        const f = replayFields(replay);
        const at = replay.subarray(f.inputsAt, f.inputsAt + f.inputsLength).findIndex((b) => b >= 0x80 && b < 0xc0);
        return f.inputsAt + at;
    };
    const quietAt = (replay) => {
        const f = replayFields(replay);
        return f.inputsAt + replay.subarray(f.inputsAt, f.inputsAt + f.inputsLength).findIndex((b) => b < 0x80);
    };
    const unknownId = 'f'.repeat(8) + '0123456789abcdef' + '7'.repeat(8);
    const huge = 'a'.repeat(6 * 1024 * 1024);
    // Each case: what is sent for a fresh game (its id, seed and real
    // replay), the status, and whether the id still takes its real game
    // (again) or was spent by the play of a replay that failed (spent).
    const cases = [
        { what: 'a move in the input changed', status: 422, spent: true,
          send: (g) => ({ name: 'ann', replay: edited(g.replay, moveAt(g.replay), (b) => b ^ 1) }) },
        { what: 'a run of quiet frames in the input changed', status: 422, again: true,
          send: (g) => ({ name: 'ann', replay: edited(g.replay, quietAt(g.replay), (b) => b ^ 1) }) },
        { what: 'a byte of the digest changed', status: 422, spent: true,
          send: (g) => ({ name: 'ann', replay: edited(g.replay, replayFields(g.replay).digestAt + 3, (b) => b ^ 0x10) }) },
        { what: 'the score it claims raised', status: 422, spent: true,
          send: (g) => ({ name: 'ann', replay: edited(g.replay, replayFields(g.replay).digestAt - 2, (b) => b ^ 1) }) },
        { what: "another seed's game", status: 422, again: true,
          send: async (g) => ({ name: 'ann', replay: await otherSeed(g.seed) }) },
        { what: 'a game quit with Escape', status: 422, again: true,
          send: async (g) => ({ name: 'ann', replay: await quit.make(g.seed) }) },
        { what: 'a game over with no point', status: 422, again: true, says: /no point/,
          send: async (g) => ({ name: 'ann', replay: await noPoint.make(g.seed) }) },
        { what: 'a game with no point that claims one', status: 422, spent: true,
          send: async (g) => {
              const replay = await noPoint.make(g.seed);
              return { name: 'ann', replay: edited(replay, replayFields(replay).digestAt - 2, () => 10) };
          } },
        { what: 'random bytes as the replay', status: 422, again: true,
          send: () => ({ name: 'ann', replay: noise(300) }) },
        { what: 'a replay that is not base64url', status: 422, again: true,
          send: (g) => ({ name: 'ann', replay: Buffer.from(g.replay).toString('base64').replace(/[A-Za-z0-9]$/, '+') + '==' }) },
        ...[['upper case', 'Ann'], ['an accent', 'é'], ['13 characters', 'abcdefghijklm'], ['nothing', ''],
            ['SQL', "x'); DROP TABLE games; --"], ['a new line', 'ann\nbob']].map(([how, name]) => ({
            what: `a name of ${how}`, status: 422, again: true, send: (g) => ({ name, replay: g.replay }) })),
        { what: 'a name of 12 characters of every kind allowed', status: 201,
          send: (g) => ({ name: 'a1 z9 !!wxyz', replay: g.replay }) },
        { what: 'random bytes as the body', status: 400, again: true, body: () => noise(500) },
        { what: 'a JSON array as the body', status: 400, again: true, body: (g) => JSON.stringify([ 'ann', base64url(g.replay) ]) },
        { what: 'a body without the replay', status: 400, again: true, body: () => JSON.stringify({ name: 'ann' }) },
        { what: 'a name that is a number', status: 400, again: true, body: (g) => JSON.stringify({ name: 7, replay: base64url(g.replay) }) },
        { what: 'a body over the limit', status: 413, again: true, body: () => JSON.stringify({ name: 'ann', replay: huge }) },
        { what: 'a body over the limit that is not JSON either', status: 413, again: true, body: () => huge },
        // The HTTP library holds to the limit only a body of a given length:
        // the server reads no other, whatever its size.
        { what: 'a body sent in chunks', status: 411, again: true, chunked: true,
          body: (g) => JSON.stringify({ name: 'ann', replay: base64url(g.replay) }) },
        { what: 'a compressed body', status: 415, again: true, headers: { 'Content-Encoding': 'gzip' },
          body: (g) => gzipSync(JSON.stringify({ name: 'ann', replay: base64url(g.replay) })) },
        { what: 'the largest replay a day of play can make', status: 422, again: true,
          send: () => ({ name: 'ann', replay: noise(3456064) }) },
        { what: 'an id never handed out', status: 404, id: () => unknownId,
          send: (g) => ({ name: 'ann', replay: g.replay }) },
        { what: 'an id that is not an id', status: 404, id: () => 'zz..%2f',
          send: (g) => ({ name: 'ann', replay: g.replay }) },
        { what: 'an id never handed out, with a name refused too', status: 404, id: () => unknownId,
          send: (g) => ({ name: 'ANN', replay: g.replay }) },
    ];
    for (const testCase of cases) {
        const before = await board(server);
        const fresh = await askSeed(server);
        const game = { ...fresh, replay: await play.make(fresh.seed) };
        const id = testCase.id ? testCase.id() : game.id;
        const answer = testCase.body
            ? await request(server, 'POST', `/api/games/${id}/replay`, { body: testCase.body(game), chunked: testCase.chunked, headers: testCase.headers })
            : await submit(server, id, await testCase.send(game));
        const after = await board(server);
        if (testCase.status === 201) {
            check(`${testCase.what}: ${answer.status}`, answer.status === 201 && after.length === before.length + 1);
            continue;
        }
        check(`${testCase.what}: ${answer.status} ${answer.text.slice(0, 120)}`,
              answer.status === testCase.status && isRefusal(answer) &&
              JSON.stringify(after) === JSON.stringify(before) && (testCase.says?.test(answer.json.error) ?? true));
        if (testCase.again) {
            const real = await submit(server, game.id, { name: 'ann', replay: game.replay });
            check(`${testCase.what}: the id still takes its real game: ${real.status} ${real.text.slice(0, 80)}`,
                  real.status === 201);
        }
        if (testCase.spent) {
            const real = await submit(server, game.id, { name: 'ann', replay: game.replay });
            check(`${testCase.what}: played and refused, the id takes no other game: ${real.status} ${real.text.slice(0, 100)}`,
                  real.status === 422 && /refused already/.test(real.json?.error) &&
                  JSON.stringify(await board(server)) === JSON.stringify(before));
        }
    }

    // A game ranked once: sent again, as it was or by another name.
    const twice = await playAndSubmit(server, play, 'once');
    const before = await board(server);
    for (const name of ['once', 'twice']) {
        const again = await submit(server, twice.id, { name, replay: twice.replay });
        const after = await board(server);
        check(`a game ranked already, sent again as ${name}: ${again.status} ${again.text}`,
              twice.answer.status === 201 && again.status === 422 && isRefusal(again) &&
              JSON.stringify(after) === JSON.stringify(before));
    }

    // A body announced far over the limit, of which nothing comes: refused
    // all the same (not left to hang until the request's deadline).
    const head = `POST /api/games/${twice.id}/replay HTTP/1.1\r\nHost: scores\r\nContent-Type: application/json\r\n` +
                 `Content-Length: 1000000000\r\nConnection: close\r\n\r\n{"name":`;
    const announced = await rawExchange(server, [head]);
    check(`a body announced as a gigabyte, none of it sent: ${announced.text.split('\r\n')[0]}, ` +
          `the connection closed after ${announced.closedAfterMs} ms`,
          // Refused either way: Debian 12's HTTP library says the body is too
          // large at once, later ones wait for it and then that it never came.
          /^HTTP\/1\.1 (413|400) /.test(announced.text));

    const replays = [
        { what: 'a game never ranked', id: (await askSeed(server)).id },
        { what: 'an id never handed out', id: unknownId },
    ];
    for (const { what, id } of replays) {
        const answer = await request(server, 'GET', `/api/games/${id}/replay`);
        check(`the replay of ${what}: ${answer.status}`, answer.status === 404 && isRefusal(answer));
    }
}

// A replay costs its play once: a game whose replay was played and refused
// is refused again at no cost, by this server and by the next on the same
// board, and a game sent again while its first submission plays waits for
// none of it.
async function onePlayAnId({ serve, maker }) {
    const kAnyPace = ['--fastest-pace', '1000000', '--seed-every', '0', '--submit-every', '0'];
    const server = await serve(kAnyPace);
    // Some 40,000 frames: a tenth of a second or more of the server's time.
    const long = maker(['--frames', '40000']);
    const { id, seed } = await askSeed(server);
    const replay = await long.make(seed);
    const f = replayFields(replay);
    const failing = edited(replay, f.digestAt + 1, (b) => b ^ 0x40);
    const costOf = async (sent) => {
        const before = cpuTicks(server.child);
        const answer = await submit(server, id, { name: 'ann', replay: sent });
        return { answer, ticks: cpuTicks(server.child) - before };
    };
    const first = await costOf(failing);
    check(`a game of ${f.frames} frames that misses its digest: ${first.answer.status}, ${first.ticks} ticks of the ` +
          `server's time to play`, first.answer.status === 422 && first.ticks >= 5);
    const again = [];
    for (const sent of [failing, failing, replay]) again.push(await costOf(sent));
    check(`sent again twice as it was and once as the real game: ${again.map((a) => `${a.answer.status} in ` +
          `${a.ticks} ticks`).join(', ')} (${again[2].answer.text})`,
          again.every((a) => a.answer.status === 422 && /refused already/.test(a.answer.json?.error) &&
                              a.ticks * 4 < first.ticks) && (await board(server)).length === 0);
    await server.stop();
    const next = await serve(kAnyPace);
    const later = await submit(next, id, { name: 'ann', replay });
    check(`the next server on the same board refuses it too: ${later.status} ${later.text}`,
          later.status === 422 && /refused already/.test(later.json?.error));

    // A real game sent twice at once: the second, while the first plays,
    // is told to wait for the first's answer; the first is ranked.
    const game = await askSeed(next);
    const real = await long.make(game.seed);
    const idle = cpuTicks(next.child);
    const firstSent = submit(next, game.id, { name: 'ann', replay: real });
    await waitFor('the server to play the game', () => cpuTicks(next.child) >= idle + 3, 30000, 5);
    const twin = await submit(next, game.id, { name: 'ann', replay: real });
    const ranked = await firstSent;
    check(`the same game sent while its first submission plays: ${twin.status} ${twin.text}; the first: ` +
          `${ranked.status}`, twin.status === 409 && isRefusal(twin) && ranked.status === 201);
}

// A game holds no more frames than the time since its seed allows: at the
// game's own pace a scripted game of minutes is refused when sent at once;
// at a pace of its own the same rule lets a game in once its time has come.
async function pace({ serve, maker }) {
    const atGamePace = await serve(['--seed-every', '0', '--submit-every', '0']);
    const long = await playAndSubmit(atGamePace, maker(['--frames', '3600']), 'ann');
    const frames = replayFields(long.replay).frames;
    check(`a game of ${frames} frames sent at once, at the game's pace: ${long.answer.status} ${long.answer.text}`,
          long.answer.status === 422 && isRefusal(long.answer) && (await board(atGamePace)).length === 0);

    // 150 frames a second: 5 % and 2 seconds more allow some 300 frames at
    // once, and the game's some 700 after about 3 seconds.
    const kPace = 150;
    const paced = await serve(['--fastest-pace', String(kPace), '--seed-every', '0', '--submit-every', '0'],
                              undefined);
    // The player started and at work before the seed is asked for, so that
    // the time the early submission takes is the server's and the game's.
    const player = maker();
    await player.make(0);
    const handedOut = Date.now();
    const { id, seed } = await askSeed(paced);
    // The server handed the seed out before its answer came.
    const seedCame = Date.now();
    const replay = await player.make(seed);
    const shortFrames = replayFields(replay).frames;
    const early = await submit(paced, id, { name: 'ann', replay });
    const waitedMs = Date.now() - handedOut;
    const dueMs = ((shortFrames / kPace - 2) / 1.05) * 1000;
    check(`a game of ${shortFrames} frames sent ${waitedMs} ms after its seed, at ${kPace} frames a second: ` +
          `${early.status}`, early.status === 422 && (await board(paced)).length === 0 && waitedMs < dueMs);
    // The rule is the server's clock against the game's frames, from the
    // moment it handed the seed out: the wait is the rule itself, counted
    // from the seed's answer, with half a second to spare.
    await sleep(Math.max(0, dueMs + 500 - (Date.now() - seedCame)));
    const later = await submit(paced, id, { name: 'ann', replay });
    check(`the same game sent once its time has come: ${later.status} ${later.text}`, later.status === 201);
}

// One line per request, with no name, replay or query in it.
async function requestLog({ db, serve, maker }) {
    const server = await serve(kOpen);
    check(`the first line says where it serves and where the board is: ${server.banner}`,
          server.before.length === 0 &&
          (db.name === 'sqlite' ? server.board.startsWith('sqlite ') && server.board.endsWith('.sqlite')
                                : server.board === 'postgresql' || /^postgresql:\/\/[^@]*$/.test(server.board)));
    const name = 'zqxjv';
    const sent = [];
    const asked = async (method, path, options) => {
        const answer = await request(server, method, path, options);
        sent.push({ method, path: path.split('?')[0], status: answer.status });
        return answer;
    };
    const seed = (await asked('POST', '/api/games')).json;
    const replay = await maker(['--frames', '200']).make(seed.seed);
    const text = base64url(replay);
    await asked('POST', `/api/games/${seed.id}/replay`, { body: { name: 'Zqxjv', replay: text } });
    await asked('POST', `/api/games/${seed.id}/replay`, { body: { name, replay: text } });
    await asked('GET', `/api/board?limit=3&who=${name}`);
    await asked('GET', `/api/games/${seed.id}/replay`);
    await asked('GET', '/api/board?limit=abc');
    // A line is written once its answer is sent: each request's own line is
    // waited for, then the server stopped, so that the log is all it wrote.
    // Two answers a moment apart may be logged in either order.
    await loggedRequests(server, sent);
    await server.stop();
    const log = server.log;
    const kLine = /^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ 127\.0\.0\.1 (GET|POST) (\S+) (\d{3}) \d+ ms$/;
    const logged = log.map((line) => kLine.exec(line)?.slice(1).join(' ') ?? line).sort();
    const requests = sent.map(({ method, path, status }) => `${method} ${path} ${status}`).sort();
    check(`one line per request, each with its time, address, method, path, status and milliseconds:\n    ${log.join('\n    ')}`,
          JSON.stringify(logged) === JSON.stringify(requests));
    const whole = log.join('\n');
    const pieces = [name, 'Zqxjv', 'who=', 'limit=', text.slice(20, 36), text.slice(-16)];
    check('no name, query or piece of the replay in the log', pieces.every((piece) => !whole.includes(piece)));
    // A server started again on the board it made before.
    const again = await serve(kOpen);
    check(`started again on the same board, its first line is still the serving line: ` +
          `${JSON.stringify([...again.before, again.banner])}`, again.before.length === 0);
    if (db.name === 'postgresql') {
        check('no user of the connection string in the log',
              !/user=|zelmur@/.test(server.lines.join('\n')));
    }
}

// How the program starts where it cannot, and how it stops: SIGTERM lets
// the request in hand be answered.
async function program({ db, program, serve, maker, database }) {
    const server = await serve(['--fastest-pace', '1000000', '--seed-every', '0', '--submit-every', '0']);
    const starts = [
        { what: 'an unknown option', args: ['--board-size', '3'], code: 2 },
        { what: 'a port out of range', args: ['--port', '70000'], code: 2 },
        { what: 'a limit that is no number', args: ['--submit-every', 'soon'], code: 2 },
        { what: 'the port taken', args: ['--host', '127.0.0.1', '--port', String(server.port), '--database', database], code: 1 },
        { what: 'a database that cannot be opened', code: 1, args: ['--port', '0', '--database',
          db.name === 'sqlite' ? '/nonexistent-folder/board.sqlite' : process.env.ZELMUR_TEST_POSTGRES.replace(/\/[a-z_0-9]+\?/, '/no_such_board?')] },
    ];
    for (const { what, args, code } of starts) {
        const end = await exitOf(program, args);
        check(`${what}: exits with ${end.code}, saying ${JSON.stringify(end.stderr.trim())}`,
              end.code === code && /^zelmur-scores: /.test(end.stderr) && end.stderr.trim().length > 20);
    }

    // A game that takes the server half a second to play, and the signal
    // once the server's processor time shows it playing.
    const { id, seed } = await askSeed(server);
    const replay = await maker(['--frames', '40000']).make(seed);
    const idle = cpuTicks(server.child);
    const answered = submit(server, id, { name: 'ann', replay });
    await waitFor('the server to play the game', () => cpuTicks(server.child) >= idle + 10, 30000, 10);
    server.child.kill('SIGTERM');
    const [answer, end] = await Promise.all([answered.catch((error) => ({ status: String(error) })), server.exited]);
    check(`a submission in hand when SIGTERM comes is answered (${answer.status}), and the server ends with 0 ` +
          `(${JSON.stringify(end)})`, answer.status === 201 && end.code === 0);
}

// A connection string, whatever its shape, never reaches the program's
// output: neither its password nor its user, whether the string cannot be
// read, leads nowhere, or serves (its first line says where the board is).
// On SQLite's turn the strings that lead nowhere; on PostgreSQL's, those
// that reach the test's own cluster, password and all (it trusts the
// socket's users, so any password serves).
async function secrets({ db, program }) {
    const kSecret = 'hunter2';
    const cluster = new URL(process.env.ZELMUR_TEST_POSTGRES ?? 'postgresql:///x?host=/none');
    const folder = cluster.searchParams.get('host');
    const fresh = () => db.fresh('secrets').replace(/^.*\/([^/?]+)\?.*$/, '$1');
    const shapes = db.name === 'sqlite' ? [
        { what: 'a URI with a malformed escape in its password', database: `postgresql://zel:hunt%ZZer${kSecret}@db.example/board` },
        { what: 'a URI with an IPv6 host left open', database: `postgresql://zel:${kSecret}@[::1/board` },
        { what: 'a URI with an IPv6 host and a port no server listens on', database: `postgresql://zel:${kSecret}@[::1]:1/board` },
        { what: 'a URI of the other scheme, nothing listening', database: `postgres://zel:${kSecret}@127.0.0.1:1/board` },
        { what: 'a URI whose password holds a slash', database: `postgresql://zel:pass/${kSecret}@127.0.0.1:1/board` },
        { what: 'a URI with two @', database: `postgresql://zel@${kSecret}@127.0.0.1:1/board` },
        { what: 'a URI with no host, the password read as its port', database: `postgresql://zel:${kSecret}` },
        { what: 'a URI with a bad query', database: `postgresql://zel:${kSecret}@127.0.0.1:1/board?sslmode` },
        { what: 'key=value pairs leading nowhere', database: `host=/nonexistent user=zel password=${kSecret} dbname=board` },
        { what: 'key=value pairs with a quoted password', database: `host=/nonexistent password='${kSecret} x' dbname=board` },
        { what: 'key=value pairs with an unknown key', database: `host=/nonexistent password=${kSecret} colour=blue` },
        { what: 'key=value pairs with a word that is no pair', database: `host=/nonexistent ${kSecret}` },
        { what: 'a URI in capitals', database: `POSTGRESQL://zel:${kSecret}@db.example/board` },
        { what: 'another scheme', database: `mysql://zel:${kSecret}@db.example/board` },
        { what: 'user and password without a scheme', database: `zel:${kSecret}@db.example/board` },
        { what: 'the option and its value as one argument', args: [`--database=postgresql://zel:${kSecret}@db.example/b`] },
        { what: 'the value without its option', args: [`postgresql://zel:${kSecret}@db.example/b`] },
    ] : [
        { what: 'a URI that reaches the board, with a password', serves: true,
          database: `postgresql://zelmur:${kSecret}@/${fresh()}?host=${encodeURIComponent(folder)}` },
        { what: 'key=value pairs that reach the board, with a password', serves: true,
          database: `host=${folder} user=zelmur password=${kSecret} dbname=${fresh()}` },
        { what: 'a URI that reaches the server, not a database of it', serves: false,
          database: `postgresql://zelmur:${kSecret}@/no_such_board?host=${encodeURIComponent(folder)}` },
        { what: 'a URI that reaches the server, as a user it does not know', serves: false,
          database: `postgresql://zel${kSecret}:${kSecret}@/zelmur_test?host=${encodeURIComponent(folder)}` },
    ];
    for (const { what, database, args, serves } of shapes) {
        const end = await exitOf(program, args ?? ['--host', '127.0.0.1', '--port', '0', '--database', database]);
        const said = end.stderr.trim();
        const leaks = [kSecret, 'ZZer', 'zel:', 'zel@', 'zelmur:', 'zelmur@', 'user='].filter((piece) => said.includes(piece));
        const ended = serves ? end.code === 'serving' : end.code === 1 || end.code === 2;
        check(`${what}: ${end.code}, saying ${JSON.stringify(said)}${leaks.length ? ` (holds ${leaks.join(', ')})` : ''}`,
              ended && leaks.length === 0 && said.startsWith('zelmur-scores: '));
    }
}

await runScoresTest([
    { name: 'a ranked game', label: 'ranked', run: rankedGame },
    { name: 'the board', label: 'order', run: boardOrder },
    { name: 'refusals', label: 'refusals', run: refusals },
    { name: 'one play an id', label: 'spent', run: onePlayAnId },
    { name: 'the pace', label: 'pace', run: pace },
    { name: 'the log', label: 'log', run: requestLog },
    { name: 'the program', label: 'program', run: program },
    { name: 'no secret in its output', label: 'secrets', run: secrets },
]);
