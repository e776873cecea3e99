// What one client on the internet could send to take the board down, each
// against a server of its own: ranges of thousands of parts, hundreds of
// connections that trickle their heads, heads that never end, deeply nested
// JSON, bodies left unread, framing read two ways, pipelined requests,
// compression asked for, forged forwarded addresses, a failed game sent
// again and again, paths out of the page's folder, a connection string's
// password. Each is refused or bounded; meanwhile another client's board
// reads are answered, the server's memory stays bounded and its descriptors
// come back (read from /proc). On SQLite: none of it is about the database.
//   node test_api_attacks.mjs --server ZELMUR-SCORES --replays ZELMUR_MAKE_RANKED_REPLAY
import net from 'node:net';
import { join } from 'node:path';
import { check } from '../web/lib/report.mjs';
import { scratch } from '../web/lib/helpers.mjs';
import { askSeed, isRefusal, playAndSubmit, submit } from './lib/games.mjs';
import { request } from './lib/http.mjs';
import { runScoresTest } from './lib/run_scores_test.mjs';
import { exitOf, loggedRequests, requestLine } from './lib/server.mjs';
import { exchange, flood } from './lib/raw_socket.mjs';
import { checkHeld, watched } from './lib/attack_watch.mjs';
import { kTicksPerSecond, usage } from './lib/proc_usage.mjs';
import { replayFields } from './lib/replay_fields.mjs';
import { kSecret, webFixture } from './lib/web_fixture.mjs';

const kOpen = ['--fastest-pace', '2000', '--seed-every', '0', '--submit-every', '0'];
// The attacks' own address: the other client reads from another.
const kAttacker = '127.0.0.5';
const kMb = 1024 * 1024;
const web = webFixture(join(scratch, 'attacks'));

const isClientError = (status) => status >= 400 && status < 500;
const statuses = (answers) => answers.map((a) => a.status).join(' ') || 'none';

// A row's server, stopped once the row is done so that what one row left
// behind is not the next one's.
async function onServerOfItsOwn(serve, args, row) {
    const server = await serve(args);
    try {
        await row(server);
    } finally {
        await server.stop();
    }
}

// A ranked game on the server, for its replay's path.
async function rankedGame(server, maker) {
    const { id, answer } = await playAndSubmit(server, maker(['--frames', '200']), 'ann');
    if (answer.status !== 201) throw new Error(`a game was not ranked: ${answer.status} ${answer.text}`);
    return id;
}

// A connection that sends its request and reads nothing: what it is sent
// stays with the server. Destroyed once the row is done.
function nonReader(server, text) {
    const socket = net.connect({ host: '127.0.0.1', port: server.port, localAddress: kAttacker });
    socket.on('connect', () => socket.write(text, 'latin1'));
    socket.on('error', () => {});
    socket.pause();
    return socket;
}

// Range with thousands of parts, on a file of the page and on the API's
// answers, with two more clients that send it and never read: one answer
// at most as large as what was asked for (the whole, one part, or a
// refusal), never thousands of copies. One
// range of a file, as a browser asks for its sound, is still its bytes.
async function ranges({ serve, maker }) {
    await onServerOfItsOwn(serve, ['--www', web.www], async (server) => {
        const music = web.files['music.ogg'];
        const { answers: [part] } = await exchange(server,
            ['GET /music.ogg HTTP/1.1\r\nHost: scores\r\nRange: bytes=100-199\r\nConnection: close\r\n\r\n']);
        check(`one range of /music.ogg, bytes=100-199: ${part?.status} ${part?.headers['content-range'] ?? ''}`,
              (part?.status === 206 && part.body.equals(music.subarray(100, 200)) &&
               part.headers['content-range'] === `bytes 100-199/${music.length}`) ||
              (part?.status === 200 && part.body.equals(music)));
    });
    const kParts = 4089;
    const forms = {
        'bytes=-,-,…': `bytes=${Array(kParts).fill('-').join(',')}`,
        'bytes=0-,0-,…': `bytes=${Array(kParts).fill('0-').join(',')}`,
    };
    for (const path of ['/music.ogg', '/api/board', '/api/games/{id}/replay']) {
        for (const [form, range] of Object.entries(forms)) {
            const row = `Range: ${form} (${kParts} parts) on ${path}`;
            await onServerOfItsOwn(serve, ['--www', web.www, ...kOpen], async (server) => {
                const target = path.replace('{id}', await rankedGame(server, maker));
                const plain = await request(server, 'GET', target);
                const watch = await watched(server, async () => {
                    const text = `GET ${target} HTTP/1.1\r\nHost: scores\r\nRange: ${range}\r\n\r\n`;
                    const idle = [nonReader(server, text), nonReader(server, text)];
                    const answer = await request(server, 'GET', target, { headers: { Range: range }, from: kAttacker });
                    // The idle ones' requests are in before they go.
                    for (const socket of idle) socket.destroy();
                    return answer;
                });
                const answer = watch.outcome;
                const length = Buffer.byteLength(answer.text);
                check(`${row}: ${answer.status}, ${length} bytes (${answer.headers['content-type']}), ` +
                      `the whole answer ${Buffer.byteLength(plain.text)} bytes`,
                      plain.status === 200 && [200, 206, 400, 416].includes(answer.status) &&
                      length <= Buffer.byteLength(plain.text) &&
                      !/multipart/i.test(answer.headers['content-type'] ?? ''));
                checkHeld(row, server, watch);
            });
        }
    }
}

// 300 connections from one address, each sending a byte of its head every
// second and coming back when cut, for a few seconds; then left idle. The
// board is read by others all along; every connection is cut within
// --request-seconds of its first byte, and the idle ones drain as fast.
async function tricklingConnections({ serve }) {
    const kSeconds = 4;
    const kConnections = 300;
    const kLeewayMs = 2500;  // the server's deadline checks and a busy machine
    const row = `${kConnections} connections from one address, a byte a second each, come back when cut`;
    await onServerOfItsOwn(serve, ['--request-seconds', String(kSeconds)], async (server) => {
        const head = 'GET /api/board HTTP/1.1\r\nHost: scores\r\nX-Waiting: ' + 'w'.repeat(200) + '\r\n\r\n';
        const lifetimes = [];
        let made = 0;
        let leftOpen = 0;
        let drainMs = 0;
        const watch = await watched(server, async () => {
            const windowEnd = Date.now() + (kSeconds + 3) * 1000;
            const drainEnd = windowEnd + kSeconds * 1000 + 10000;
            // One attacker: a connection at a time, again when cut, until
            // the window ends; its last connection then sends nothing more.
            const attacker = () => new Promise((done) => {
                const connect = () => {
                    ++made;
                    const socket = net.connect({ host: '127.0.0.1', port: server.port, localAddress: kAttacker });
                    let firstByte = 0;
                    let sent = 0;
                    let timer = null;
                    const trickle = () => {
                        if (Date.now() < windowEnd && sent < head.length) {
                            socket.write(head[sent++], 'latin1');
                            timer = setTimeout(trickle, 1000);
                        }
                    };
                    // One that never got through is the attacker's to drop.
                    const unconnected = setTimeout(() => socket.destroy(), Math.max(0, windowEnd - Date.now()));
                    const hang = setTimeout(() => { ++leftOpen; socket.destroy(); }, drainEnd - Date.now());
                    socket.on('connect', () => {
                        clearTimeout(unconnected);
                        firstByte = Date.now();
                        trickle();
                    });
                    socket.on('error', () => {});
                    socket.on('close', () => {
                        clearTimeout(timer);
                        clearTimeout(unconnected);
                        clearTimeout(hang);
                        const now = Date.now();
                        if (firstByte) lifetimes.push(now - firstByte);
                        if (now < windowEnd) {
                            setTimeout(connect, 250);
                        } else {
                            drainMs = Math.max(drainMs, now - windowEnd);
                            done();
                        }
                    });
                };
                connect();
            });
            await Promise.all(Array.from({ length: kConnections }, attacker));
        });
        const longest = Math.max(0, ...lifetimes);
        check(`${row}: ${made} connections made, the longest held ${longest} ms from its first byte ` +
              `(--request-seconds ${kSeconds})`, longest <= kSeconds * 1000 + kLeewayMs && leftOpen === 0);
        check(`${row}: once idle, the last cut ${drainMs} ms after, ${leftOpen} never cut`,
              leftOpen === 0 && drainMs <= kSeconds * 1000 + kLeewayMs);
        checkHeld(row, server, watch);
    });
}

// Heads that never end: 64 MB of 8 KB header lines, a 64 MB request line,
// and a thousand short header lines. Each refused or cut at the head's
// bound, long before it is all sent, its memory never kept.
async function heads({ serve }) {
    const kFlood = 64 * kMb;
    const kMostSentMb = 16;  // the head's bound, and what the sockets' buffers hold
    const floods = [
        { row: '64 MB of 8 KB header lines', head: 'GET /api/board HTTP/1.1\r\nHost: scores\r\n',
          filler: `X-Filler: ${'a'.repeat(8180)}\r\n` },
        { row: 'a 64 MB request line', head: 'GET /', filler: 'a'.repeat(65536) },
    ];
    for (const { row, head, filler } of floods) {
        await onServerOfItsOwn(serve, [], async (server) => {
            const watch = await watched(server, () => flood(server, head, { filler, total: kFlood, from: kAttacker }));
            const { sent, whole, answers, closed } = watch.outcome;
            check(`${row}: ${(sent / kMb).toFixed(1)} MB taken before the server answered ${statuses(answers)}` +
                  `${closed ? ' and closed' : ''}`,
                  !whole && sent <= kMostSentMb * kMb && answers.every((a) => isClientError(a.status)) &&
                  (answers.length > 0 || closed));
            checkHeld(row, server, watch);
        });
    }
    const row = 'a thousand short header lines';
    await onServerOfItsOwn(serve, [], async (server) => {
        const text = 'GET /api/board HTTP/1.1\r\nHost: scores\r\n' + 'X-A: 1\r\n'.repeat(1000) + 'Connection: close\r\n\r\n';
        const watch = await watched(server, () => exchange(server, [text], { from: kAttacker, answers: 1 }));
        const { answers, closed } = watch.outcome;
        check(`${row}: answered ${statuses(answers)}${closed ? ', closed' : ''}`,
              answers.length > 0 ? isClientError(answers[0].status) : closed);
        checkHeld(row, server, watch);
    });
}

// Eight bodies of nested JSON at once (`{"a":` 900,000 times, 4.5 MB each),
// sent as submissions: refused without the parse's cost in memory or CPU.
async function nestedJson({ serve }) {
    const kAtOnce = 8;
    const kMostCpuMs = 50;  // a body's read and refusal
    const row = `${kAtOnce} bodies of JSON nested 900,000 deep at once`;
    await onServerOfItsOwn(serve, kOpen, async (server) => {
        const body = '{"a":'.repeat(900000);
        const ids = [];
        for (let i = 0; i < kAtOnce; ++i) ids.push((await askSeed(server, { from: kAttacker })).id);
        const cpuBefore = usage(server.child.pid).cpuTicks;
        const watch = await watched(server, () => Promise.all(ids.map((id) => exchange(server, [
            `POST /api/games/${id}/replay HTTP/1.1\r\nHost: scores\r\nContent-Type: application/json\r\n` +
            `Content-Length: ${body.length}\r\n\r\n`, body], { from: kAttacker, answers: 1 }))));
        const cpuMs = (usage(server.child.pid).cpuTicks - cpuBefore) * 1000 / kTicksPerSecond;
        const answers = watch.outcome.map((o) => o.answers[0] ?? { status: o.closed ? 'cut' : 'none' });
        check(`${row}: ${answers.map((a) => a.status).join(' ')}, ${cpuMs.toFixed(0)} ms of the server's CPU in all`,
              answers.every((a) => a.status === 'cut' || (a.status >= 400 && a.status !== 404)) &&
              cpuMs <= kMostCpuMs * kAtOnce);
        checkHeld(row, server, watch);
    });
}

// A request, as a body, behind a head whose framing the server might read
// one way and a proxy in front of it another: it must never run as a
// request of its own.
const smuggled = (name) => `GET /api/smuggled-${name} HTTP/1.1\r\nHost: scores\r\n\r\n`;

// A body the server refuses unread (chunked, compressed), and framing it
// must read one way only, each head sent, then its body a moment later (as
// it comes over a network): one answer, a refusal, the connection closed,
// and nothing behind the head run as a request (the server's log holds no
// more lines of the attacker's than the one).
async function framing({ serve }) {
    const s = smuggled('behind');
    const chunked = `${s.length.toString(16)}\r\n${s}\r\n0\r\n\r\n`;
    const post = (path, headers) => `POST ${path} HTTP/1.1\r\nHost: scores\r\n${headers}\r\n`;
    const submission = (id) => `/api/games/${id}/replay`;
    const rows = [
        { row: 'a submission in chunks', head: (id) => post(submission(id),
            'Content-Type: application/json\r\nTransfer-Encoding: chunked\r\n'), body: chunked },
        { row: 'a seed asked for with a body in chunks', head: () => post('/api/games', 'Transfer-Encoding: chunked\r\n'),
          body: chunked },
        { row: 'a gzip submission', head: (id) => post(submission(id),
            `Content-Type: application/json\r\nContent-Encoding: gzip\r\nContent-Length: ${s.length}\r\n`), body: s },
        { row: 'two different Content-Length', head: () => post('/api/games',
            `Content-Length: 0\r\nContent-Length: ${s.length}\r\n`), body: s },
        { row: 'Content-Length: 0x2f', head: () => post('/api/games', 'Content-Length: 0x2f\r\n'), body: s },
        { row: 'Content-Length: +5', head: () => post('/api/games', 'Content-Length: +5\r\n'), body: `aaaaa${s}` },
        { row: 'Content-Length: 5, 5', head: () => post('/api/games', 'Content-Length: 5, 5\r\n'), body: `aaaaa${s}` },
        { row: '"Transfer-Encoding :" chunked', head: () => post('/api/games',
            'Transfer-Encoding : chunked\r\nContent-Length: 5\r\n'), body: `0\r\n\r\n${s}` },
        { row: 'a header line ending in a bare LF', head: () => post('/api/games',
            `X-Note: a\nContent-Length: ${s.length}\r\n`), body: s },
    ];
    for (const { row, head, body } of rows) {
        await onServerOfItsOwn(serve, kOpen, async (server) => {
            const { id } = await askSeed(server);
            const logged = server.log.length;
            const watch = await watched(server, () => exchange(server, [head(id), body], { from: kAttacker, everyMs: 300 }));
            const { answers, closed } = watch.outcome;
            // Once the connection is closed, a request sent after it is
            // logged after anything the server ran from it.
            const marker = { method: 'GET', path: '/api/board', status: 200, address: kAttacker };
            await request(server, 'GET', '/api/board', { from: kAttacker });
            const [markerLine] = await loggedRequests(server, [marker]);
            const ran = server.log.slice(logged, markerLine ? server.log.lastIndexOf(markerLine.line) : undefined)
                .filter((line) => {
                    const address = requestLine(line)?.address ?? '';
                    return address === kAttacker || !net.isIP(address);
                });
            check(`${row}, a request behind it: answered ${statuses(answers)}${closed ? ', closed' : ', left open'}; ` +
                  `logged ${ran.length ? ran.map((line) => line.split(' ').slice(1, 5).join(' ')).join(' | ') : 'nothing'}`,
                  answers.length <= 1 && (answers.length === 0 || isClientError(answers[0].status)) && closed &&
                  ran.length <= 1 && !ran.some((line) => line.includes('smuggled')));
            checkHeld(row, server, watch);
        });
    }
}

// Three requests in one packet: three answers, in the order sent.
async function pipelined({ serve }) {
    const row = 'three requests pipelined in one packet';
    await onServerOfItsOwn(serve, kOpen, async (server) => {
        const get = (path, extra = '') => `GET ${path} HTTP/1.1\r\nHost: scores\r\n${extra}\r\n`;
        const text = get('/api/board?limit=1') + get(`/api/games/${'0'.repeat(32)}/replay`) +
            get('/api/board?limit=0', 'Connection: close\r\n');
        const watch = await watched(server, () => exchange(server, [text], { from: kAttacker, answers: 3 }));
        const { answers } = watch.outcome;
        check(`${row}: answered ${statuses(answers)} (200, 404, 400 asked for)`,
              statuses(answers) === '200 404 400' && answers.every((a) => a.headers['content-type']?.startsWith('application/json')));
        checkHeld(row, server, watch);
    });
}

// Compression asked for on the page's 70 KB script, forty times: no
// compression made on the fly, so each costs what a plain one does; and
// none on the API.
async function compression({ serve }) {
    const kRequests = 40;
    const kMostCpuMs = 3;  // a plain answer takes a fraction of a millisecond
    for (const encoding of ['br', 'gzip, deflate, br']) {
        const row = `Accept-Encoding: ${encoding} on main.js, ${kRequests} times`;
        await onServerOfItsOwn(serve, ['--www', web.www], async (server) => {
            const before = usage(server.child.pid).cpuTicks;
            const watch = await watched(server, async () => {
                const answers = [];
                for (let i = 0; i < kRequests; ++i) {
                    answers.push(await request(server, 'GET', '/main.js', { headers: { 'Accept-Encoding': encoding }, from: kAttacker }));
                }
                return answers;
            });
            const cpuMs = (usage(server.child.pid).cpuTicks - before) * 1000 / kTicksPerSecond / kRequests;
            const answers = watch.outcome;
            const encodings = [...new Set(answers.map((a) => a.headers['content-encoding'] ?? 'none'))];
            check(`${row}: ${[...new Set(answers.map((a) => a.status))].join(', ')}, encoded ${encodings.join(', ')}, ` +
                  `${cpuMs.toFixed(1)} ms of the server's CPU a request`,
                  answers.every((a) => a.status === 200 &&
                      (a.headers['content-encoding'] !== undefined || a.text === web.files['main.js'].toString())) &&
                  cpuMs <= kMostCpuMs);
            const api = await request(server, 'GET', '/api/board', { headers: { 'Accept-Encoding': encoding } });
            check(`${row}: the API's board read with it: ${api.status}, encoded ${api.headers['content-encoding'] ?? 'none'}`,
                  api.status === 200 && api.headers['content-encoding'] === undefined && Array.isArray(api.json?.games));
            checkHeld(row, server, watch);
        });
    }
}

// Behind a proxy that adds its own X-Forwarded-For line after its client's:
// the proxy's address is the client, so a client that writes its own line
// cannot pick its rate limit's bucket; a line that is not an address is not
// taken, and nothing of it reaches the log.
async function forwarded({ serve }) {
    const row = 'two X-Forwarded-For lines under --trust-proxy';
    await onServerOfItsOwn(serve, ['--trust-proxy', '--seed-every', '60'], async (server) => {
        const ask = (client, proxyAdded) => exchange(server, [
            'POST /api/games HTTP/1.1\r\nHost: scores\r\n' +
            `X-Forwarded-For: ${client}\r\nX-Forwarded-For: ${proxyAdded}\r\nContent-Length: 0\r\nConnection: close\r\n\r\n`],
            { from: kAttacker, answers: 1 });
        const watch = await watched(server, async () => [
            await ask('203.0.113.7', '198.51.100.20'),
            await ask('203.0.113.8', '198.51.100.20'),
            await ask('203.0.113.7', '198.51.100.21'),
        ]);
        const got = watch.outcome.map((o) => o.answers[0]?.status ?? 'none');
        const [first] = await loggedRequests(server, [{ method: 'POST', path: '/api/games', status: 201, address: '198.51.100.20' }]);
        check(`${row}: seeds for a client that names 203.0.113.7 then 203.0.113.8 behind 198.51.100.20, then ` +
              `behind 198.51.100.21: ${got.join(' ')} (201 429 201 asked for); the first logged ` +
              `${first ? `from ${first.address}` : 'from another address'}`,
              got.join(' ') === '201 429 201' && first !== undefined);
        checkHeld(row, server, watch);
    });

    const forged = ['not an address', '198.51.100.30 GET /x 200 1 ms', '999.1.1.1', '198.51.100.31:8080'];
    const forgedRow = 'X-Forwarded-For lines that are not addresses';
    await onServerOfItsOwn(serve, ['--trust-proxy'], async (server) => {
        const path = (i) => `/api/games/${String(i).padStart(32, '0')}/replay`;
        const watch = await watched(server, () => Promise.all(forged.map((value, i) => exchange(server, [
            `GET ${path(i)} HTTP/1.1\r\nHost: scores\r\nX-Forwarded-For: ${value}\r\nConnection: close\r\n\r\n`],
            { from: kAttacker, answers: 1 }))));
        const got = watch.outcome.map((o) => o.answers[0]?.status ?? 'none');
        // Each answered request's line, once written; a refusal may go unlogged.
        await loggedRequests(server, got.map((status, i) => ({ method: 'GET', path: path(i), status })).filter((r) => r.status === 404));
        const lines = server.log.filter((line) => forged.some((value, i) => line.includes(path(i))));
        const odd = server.log.filter((line) => forged.some((value) => line.includes(value)) ||
            (line.includes('/api/games/0') && !net.isIP(requestLine(line)?.address ?? '')));
        check(`${forgedRow} (${forged.map((v) => JSON.stringify(v)).join(', ')}): answered ${got.join(' ')}; ` +
              `their log lines: ${lines.length ? lines.join(' | ') : 'none'}`,
              got.every((s) => s === 400 || s === 404) && odd.length === 0);
        checkHeld(forgedRow, server, watch);
    });
}

// A game whose replay failed, sent again and again: the id is spent, so it
// is refused without being played again, at a small part of the first
// play's CPU.
async function failedGameAgain({ serve, maker }) {
    const kAgain = 5;
    const row = `a game that failed its replay, sent ${kAgain} times again`;
    await onServerOfItsOwn(serve, ['--fastest-pace', '1000000', '--seed-every', '0', '--submit-every', '0'], async (server) => {
        const { id, seed } = await askSeed(server, { from: kAttacker });
        const replay = Uint8Array.from(await maker(['--frames', '40000']).make(seed));
        replay[replayFields(replay).digestAt + 3] ^= 0x10;  // played through, it misses its own digest
        const cpu = () => usage(server.child.pid).cpuTicks * 1000 / kTicksPerSecond;
        let began = cpu();
        const first = await submit(server, id, { name: 'ann', replay }, { from: kAttacker });
        const firstMs = cpu() - began;
        const watch = await watched(server, async () => {
            const again = [];
            for (let i = 0; i < kAgain; ++i) {
                began = cpu();
                const answer = await submit(server, id, { name: 'ann', replay }, { from: kAttacker });
                again.push({ status: answer.status, cpuMs: cpu() - began });
            }
            return again;
        });
        const again = watch.outcome;
        const mostMs = Math.max(...again.map((a) => a.cpuMs));
        check(`${row}: the first ${first.status} after ${firstMs.toFixed(0)} ms of the server's CPU; again ` +
              `${again.map((a) => `${a.status} (${a.cpuMs.toFixed(0)} ms)`).join(', ')}`,
              first.status === 422 && isRefusal(first) && again.every((a) => isClientError(a.status)) &&
              mostMs <= Math.max(20, firstMs / 10));
        checkHeld(row, server, watch);
    });
}

// Paths out of the page's folder or into what it keeps to itself: a NUL, a
// symbolic link out, dotfiles, a climb out: 404, never the file.
async function paths({ serve }) {
    const row = 'paths out of the page\'s folder';
    const tries = ['/index.html%00.png', '/linked.txt', '/linked/secret.txt', '/.secret', '/.private/key.txt',
                   '/%2e%2e/outside/secret.txt', '/..%2foutside%2fsecret.txt'];
    await onServerOfItsOwn(serve, ['--www', web.www], async (server) => {
        const page = await request(server, 'GET', '/index.html');
        check(`the page's own file: ${page.status} ${page.headers['content-type']}`,
              page.status === 200 && page.text === web.files['index.html'].toString());
        const watch = await watched(server, () => Promise.all(tries.map((path) =>
            exchange(server, [`GET ${path} HTTP/1.1\r\nHost: scores\r\nConnection: close\r\n\r\n`], { from: kAttacker }))));
        for (const [i, path] of tries.entries()) {
            const answer = watch.outcome[i].answers[0];
            check(`${path}: ${answer ? `${answer.status} ${answer.headers['content-type'] ?? ''}` : 'no answer'}`,
                  answer !== undefined && isClientError(answer.status) && !answer.text.includes(kSecret) &&
                  !/image\/png/.test(answer.headers['content-type'] ?? ''));
        }
        checkHeld(row, server, watch);
    });
}

// A connection string the server cannot read: its password is never
// written, whatever the string's shape.
async function connectionString({ program }) {
    for (const url of ['postgresql://zel:hunt%ZZer2@127.0.0.1:1/board', 'postgresql://zel:hunter2@[::1/board']) {
        const { code, stderr } = await exitOf(program, ['--port', '0', '--database', url]);
        check(`--database with a malformed URI: exit ${code}, ${JSON.stringify(stderr.trim())}`,
              (code === 1 || code === 2) && !/hunt/.test(stderr));
    }
}

await runScoresTest([
    { name: 'ranges', label: 'ranges', run: ranges },
    { name: 'trickling connections', label: 'trickling', run: tricklingConnections },
    { name: 'heads', label: 'heads', run: heads },
    { name: 'nested JSON', label: 'nested', run: nestedJson },
    { name: 'framing', label: 'framing', run: framing },
    { name: 'pipelining', label: 'pipelined', run: pipelined },
    { name: 'compression', label: 'compression', run: compression },
    { name: 'forwarded addresses', label: 'forwarded', run: forwarded },
    { name: 'a failed game again', label: 'failed', run: failedGameAgain },
    { name: 'paths', label: 'paths', run: paths },
    { name: 'connection strings', label: 'strings', run: connectionString },
]);
