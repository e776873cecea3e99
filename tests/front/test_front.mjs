// The page and its board behind nginx, as packaging/nginx sets it up: nginx
// with a certificate of the test's own authority, in front of two
// zelmur-scores (--trust-proxy) on one throw-away PostgreSQL cluster. Node's
// clients, trusting that authority alone: `nginx -t` passes without a
// warning; the page's files over HTTP/2 with their types and headers, no
// dotfile, no symlink out of the folder, no NUL in a path; one range at most,
// none on the API; plain HTTP sent to HTTPS; the address the servers log is
// the client's, whatever X-Forwarded-For the client wrote; a body larger
// than any submission, more requests in flight than an address may hold and
// more than its pace, refused in the API's JSON. Chromium, trusting the
// authority's key: the page loaded over HTTP/2 from a secure origin with its
// service worker, a game played to its game over with points, submitted
// while other players read the board from both servers, and seen at its
// rank on the board at once and after the page reads the board again, the
// submission logged under the browser's address. The servers stopped, the
// API answers 503 with Retry-After.
//
// Run beside a cluster (tests/scores/postgres_cluster.sh) in a private
// network: node tests/front/test_front.mjs --browser chromium --www FOLDER
// --scores ZELMUR-SCORES
import { randomBytes } from 'node:crypto';
import { chmodSync, mkdirSync, mkdtempSync, readFileSync, rmSync, symlinkSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { bestLine, describeLine, playUntilBest } from '../web/lib/best_play.mjs';
import { boardShown, boardWhen } from '../web/lib/board_page.mjs';
import { afterFrames, openGame, titleAfterInput } from '../web/lib/game_page.mjs';
import { waitFor } from '../web/lib/helpers.mjs';
import { checkNoErrors } from '../web/lib/paused_game.mjs';
import { clickOn } from '../web/lib/replay_page.mjs';
import { check, info } from '../web/lib/report.mjs';
import { runTest } from '../web/lib/run_test.mjs';
import { requestLine, startServer } from '../scores/lib/server.mjs';
import { makeAuthority } from './lib/authority.mjs';
import { readBoards } from './lib/board_readers.mjs';
import { heldBodies, overHttp1, overHttp2, plainHttp } from './lib/clients.mjs';
import { checkedClean, kUpstreamFrom, startFront } from './lib/front.mjs';
import { launchTrustingChromium, recordProtocols } from './lib/trusting_chromium.mjs';

const kName = 'zelmur.test';
const kSkipped = 77;
// An address that no client of the test has: what a client forges.
const kForged = '203.0.113.9';
// Where the other players' board reads come from.
const kReadersFrom = '127.0.0.8';
// An idle game ends some 750 frames into play, a bound as test_scores.mjs has it.
const kFramesToGameOver = 1000;

const freshId = () => randomBytes(16).toString('hex');
const json = (answer) => {
    try {
        return JSON.parse(answer.body.toString('utf8'));
    } catch {
        return null;
    }
};

// A folder that nginx's workers may enter: as root they run as nobody, who
// cannot enter the test's scratch folder.
function frontFolder() {
    const folder = mkdtempSync(join(process.getuid?.() === 0 ? '/tmp' : process.env.TMPDIR ?? tmpdir(), 'zelmur-front-'));
    chmodSync(folder, 0o755);
    process.on('exit', () => rmSync(folder, { recursive: true, force: true }));
    return folder;
}

function checkConfiguration(front) {
    check(`nginx -t takes the site file for ${front.version} without a warning: "${front.checked.replace(/\n/g, ' | ')}"`,
          checkedClean(front.checked));
}

// The page's files as nginx serves them: their type, the headers the page
// needs, the bytes of the folder, over HTTP/2.
async function checkFiles(front, authority) {
    const files = [
        ['/', 'index.html', 'text/html; charset=utf-8'],
        ['/main.js', 'main.js', 'text/javascript; charset=utf-8'],
        ['/zelmur.wasm', 'zelmur.wasm', 'application/wasm'],
        ['/manifest.webmanifest', 'manifest.webmanifest', 'application/manifest+json; charset=utf-8'],
        ['/music.ogg', 'music.ogg', 'audio/ogg'],
        ['/sw.js', 'sw.js', 'text/javascript; charset=utf-8'],
        ['/style.css', 'style.css', 'text/css; charset=utf-8'],
        ['/zelmur.svg', 'zelmur.svg', 'image/svg+xml; charset=utf-8'],
        ['/icons/zelmur-48.png', 'icons/zelmur-48.png', 'image/png'],
    ];
    for (const [path, file, type] of files) {
        const answer = await overHttp2(front, authority, path);
        const same = answer.body.equals(readFileSync(join(front.page, file)));
        const h = answer.headers;
        check(`${path} over ${answer.protocol}: ${answer.status}, ${h['content-type']} (${type} wanted), ` +
              `${answer.body.length} bytes as in the folder (${same}), nosniff (${h['x-content-type-options']}), ` +
              `Cache-Control "${h['cache-control']}", HSTS "${h['strict-transport-security']}"`,
              answer.protocol === 'h2' && answer.status === 200 && h['content-type'] === type && same &&
              h['x-content-type-options'] === 'nosniff' && h['cache-control'] === 'no-cache' &&
              /^max-age=\d+/.test(h['strict-transport-security'] ?? ''));
    }
}

// What the folder holds but is not the page's, and paths no file has.
async function checkRefusedPaths(front, authority) {
    const secret = 'not for the players';
    writeFileSync(join(front.page, '.secret'), secret);
    writeFileSync(join(front.page, '..', 'outside.txt'), secret);
    symlinkSync(join(front.page, '..', 'outside.txt'), join(front.page, 'outside.txt'));
    mkdirSync(join(front.page, '.hidden'));
    writeFileSync(join(front.page, '.hidden', 'file.txt'), secret);
    const cases = [
        ['a dotfile', '/.secret'],
        ['a file in a dot folder', '/.hidden/file.txt'],
        ['a symlink out of the folder', '/outside.txt'],
        ['a NUL in the path', '/index.html%00.png'],
        ['a path out of the folder', '/../outside.txt'],
        ['a POST of a file', '/index.html', 'POST'],
    ];
    for (const [what, path, method = 'GET'] of cases) {
        const answer = await overHttp1(front, authority, path, { method });
        const leaked = answer.body.toString('utf8').includes(secret);
        check(`${what} (${method} ${path}): ${answer.status}, nothing of it sent (${!leaked})`,
              answer.status >= 400 && answer.status < 500 && !leaked);
    }
}

// One range of a file; several get the whole file; none on the API.
async function checkRanges(front, authority) {
    const whole = readFileSync(join(front.page, 'main.js'));
    const cases = [
        ['one range of a file', '/main.js', 'bytes=0-9', 206, (body) => body.equals(whole.subarray(0, 10))],
        ['two ranges of a file', '/main.js', 'bytes=0-0,2-2', 200, (body) => body.equals(whole)],
        ['a thousand ranges of a file', '/main.js', `bytes=${'0-0,'.repeat(999)}0-0`, 200,
            (body) => body.equals(whole)],
        ['one range of the board', '/api/board', 'bytes=0-0', 200,
            (body) => Array.isArray(JSON.parse(body.toString('utf8')).games)],
        ['two ranges of the board', '/api/board', 'bytes=0-0,1-1', 200,
            (body) => Array.isArray(JSON.parse(body.toString('utf8')).games)],
    ];
    for (const [what, path, range, status, whole] of cases) {
        const answer = await overHttp2(front, authority, path, { headers: { range } });
        let ok = false;
        try {
            ok = whole(answer.body);
        } catch {
            // not the JSON wanted
        }
        check(`${what} (Range: ${range.length > 30 ? `${range.slice(0, 30)}…` : range}): ${answer.status} ` +
              `(${status} wanted), ${answer.body.length} bytes, as wanted (${ok})`, answer.status === status && ok);
    }
}

async function checkPlainHttp(front) {
    const answer = await plainHttp(front, '/index.html?from=portal');
    check(`plain HTTP is sent on to HTTPS: ${answer.status} to ${answer.headers.location}`,
          answer.status === 301 && answer.headers.location === `https://${kName}/index.html?from=portal`);
}

// The line that one of the servers logged for `path`, once it is there.
function loggedLine(servers, path) {
    return waitFor(`a server's line for ${path}`, () => {
        for (const server of servers) {
            const line = server.log.map(requestLine).find((logged) => logged?.path === path);
            if (line) return line;
        }
        return null;
    }, 30000);
}

// Whatever a client writes in X-Forwarded-For, the servers log the address
// nginx saw: 127.0.0.2 here, the clients' own, neither the forged one nor
// nginx's own (kUpstreamFrom).
async function checkForwardedAddress(front, authority, servers) {
    const cases = [
        ['over HTTP/2, one forged address', overHttp2, kForged],
        ['over HTTP/1.1, one forged address', overHttp1, kForged],
        ['over HTTP/2, a list ending in an address of the machine', overHttp2, `${kForged}, 127.0.0.7`],
        ['over HTTP/1.1, two lines, the last of the machine', overHttp1, [kForged, '127.0.0.7']],
        ['over HTTP/1.1, not an address', overHttp1, 'a b c'],
    ];
    for (const [what, client, forged] of cases) {
        const path = `/api/games/${freshId()}/replay`;
        const answer = await client(front, authority, path, { headers: { 'x-forwarded-for': forged } });
        const line = await loggedLine(servers, path);
        check(`${what} (X-Forwarded-For: ${JSON.stringify(forged)}): ${answer.status}, logged as from ` +
              `${line.address} (127.0.0.2, the client's, wanted)`, answer.status === 404 && line.address === '127.0.0.2');
    }
    const board = await overHttp2(front, authority, '/api/board');
    check(`the board through nginx: ${board.status} ${board.headers['content-type']}, Cache-Control ` +
          `"${board.headers['cache-control']}", the server's Date (${board.headers.date !== undefined}), ` +
          `${JSON.stringify(json(board))}`,
          board.status === 200 && board.headers['content-type'] === 'application/json' &&
          board.headers['cache-control'] === 'no-store' && Array.isArray(json(board)?.games) &&
          board.headers['x-content-type-options'] === 'nosniff');
}

const head = (path, length) => `POST ${path} HTTP/1.1\r\nHost: ${kName}\r\nContent-Type: application/json\r\n` +
    `Content-Length: ${length}\r\n\r\n`;
const countOf = (text, pattern) => (text.match(pattern) ?? []).length;

// A body larger than any submission; more requests in flight than one
// address may hold; more requests than its pace: each refused by nginx in
// the API's JSON, each from an address of its own.
async function checkLimits(front, authority) {
    const large = await heldBodies(front, authority, [head(`/api/games/${freshId()}/replay`, 6000000)], '127.0.0.4');
    await large.waitForAnswers(1);
    const [tooLarge] = large.answered();
    large.close();
    check(`a submission of 6,000,000 bytes is refused before its body: ${tooLarge.status}, ` +
          `${tooLarge.text.split('\r\n\r\n')[1]?.trim()}`,
          tooLarge.status === 413 && /"error"/.test(tooLarge.text) && /application\/json/.test(tooLarge.text));

    const heads = new Array(40).fill(0).map(() => head(`/api/games/${freshId()}/replay`, 100));
    const held = await heldBodies(front, authority, heads, '127.0.0.3');
    await held.waitForAnswers(8);
    const refusals = await waitFor('nginx to log the connections it refused',
                                   () => countOf(front.errors(), /limiting connections by zone "zelmur_connections"/g) >= 8 &&
                                       front.errors(), 30000).catch(() => front.errors());
    const answered = held.answered();
    held.close();
    const logged = countOf(refusals, /limiting connections by zone "zelmur_connections"/g);
    check(`40 submissions from one address whose bodies do not come: ${answered.length} refused at once ` +
          `(${[...new Set(answered.map((a) => a.status))].join(', ')}; 8 wanted, past the 32 held), JSON ` +
          `(${answered.every((a) => /"error"/.test(a.text))}), ${logged} logged as over the connections`,
          answered.length === 8 && answered.every((a) => a.status === 429 && /"error"/.test(a.text)) && logged === 8);

    // One after another, each waiting for its answer, until the first refusal.
    let asked = 0;
    let refused = null;
    while (!refused && asked < 200) {
        const answer = await overHttp1(front, authority, '/api/board', { from: '127.0.0.5' });
        asked += 1;
        if (answer.status !== 200) refused = answer;
    }
    check(`board reads from one address one after another: ${asked - 1} answered before the first refusal ` +
          `(the burst of 40 and one, and five a second, wanted), then ${refused?.status} with Retry-After ` +
          `${refused?.headers['retry-after']}, ${JSON.stringify(refused && json(refused))}`,
          refused?.status === 429 && asked - 1 >= 41 && Number(refused.headers['retry-after']) > 0 &&
          typeof json(refused)?.error === 'string');
}

// Chromium through nginx: the page over HTTP/2 from a secure origin, a game
// played to its game over with points, submitted, and its rank on the board.
async function playThrough(front, authority, servers) {
    const chromium = await launchTrustingChromium(authority);
    try {
        const page = await chromium.browser.newPage();
        const answers = await recordProtocols(page);
        const url = `https://${kName}:${front.https}/`;
        // openGame takes the page from its browser's newPage: this one, with
        // its protocols recorded from the first request on.
        const { record } = await openGame({ newPage: async () => page }, url);
        const first = await boardWhen(page, 'the board over a ranked title', (board) => board.shown && board.ranked);
        const worker = await page.evaluate(() => Promise.race([
            navigator.serviceWorker.ready.then((registration) => registration.active?.state ?? 'none'),
            new Promise((resolve) => setTimeout(() => resolve('not ready in 30 s'), 30000)),
        ]));
        const document = answers.get(url);
        const loaded = [...answers.entries()].filter(([, answer]) => !answer.fromServiceWorker);
        const notH2 = loaded.filter(([, answer]) => answer.protocol !== 'h2').map(([address]) => address);
        check(`Chromium loads ${url} over ${document?.protocol} (${document?.security}), its ${loaded.length} ` +
              `answers all over h2 (others: ${notH2.join(', ') || 'none'}), its service worker ${worker}, and ` +
              `shows the board (${first.lines.length} lines) over a title that counts for it`,
              document?.protocol === 'h2' && document.security === 'secure' && notH2.length === 0 &&
              loaded.some(([address]) => address.endsWith('/api/board?limit=10')) &&
              (worker === 'activated' || worker === 'activating'));

        await page.keyboard.press(' ');
        const title = await titleAfterInput(page);
        const { line, ms } = await playUntilBest(page);
        const over = await boardWhen(page, 'the game over', (board) => board.offer !== null,
                                     10000 + 500 * kFramesToGameOver);
        const best = (await bestLine(page)).best;
        check(`Space starts play (the title's brightest grey ${title}), a shot caught ${(ms / 1000).toFixed(1)} s ` +
              `in shows ${describeLine(line)}, and the game over offers its ${over.offer} points for the board`,
              title < 10 && line.shown && over.offer === best && best > 0);

        // Other players read the board meanwhile (lib/board_readers.mjs).
        const readers = readBoards(servers, kReadersFrom);
        const pageReads = () => servers.flatMap((server) => server.log.map(requestLine))
            .filter((logged) => logged?.path === '/api/board' && logged.address === '127.0.0.1').length;
        const readsBefore = pageReads();
        await clickOn(page, '#board-name');
        for (const key of 'front') await page.keyboard.press(key);
        await page.keyboard.press('Enter');
        const ranked = await boardWhen(page, 'the rank', (board) => /^ranked \d+$/.test(board.note));
        const submitted = await waitFor('a server\'s line of the game submitted', () => {
            for (const server of servers) {
                const found = server.log.map(requestLine).find((logged) => logged?.method === 'POST' &&
                    /^\/api\/games\/[0-9a-f]{32}\/replay$/.test(logged.path) && logged.status === 201);
                if (found) return found;
            }
            return null;
        }, 30000).catch(() => null);
        const id = submitted?.path.split('/')[3];
        const rank = ranked.note.replace('ranked ', '');
        // The page's own game at its rank, whichever server answers its board read.
        const onBoard = (board) => board.ids.some((shown, i) => shown === id && board.lines[i][0] === rank &&
            board.lines[i][1] === 'front' && Number(board.lines[i][2]) === best);
        const shown = await boardWhen(page, 'the game on the board at its rank', onBoard).catch(() => null) ??
            await boardShown(page);
        check(`submitted through nginx while others read the board: "${ranked.note}", the board shows ` +
              `${JSON.stringify(shown.lines)} (the game ${id} at rank ${rank}, "front", ${best} wanted), ` +
              `logged by a server as from ${submitted?.address} (Chromium's 127.0.0.1 wanted, not nginx's ` +
              `${kUpstreamFrom})`, onBoard(shown) && submitted?.address === '127.0.0.1');
        // The page reads the board again once every server's board is newer
        // than the game: two reads after the 201 (at once, and then).
        const reread = await waitFor('the page to read the board again', () => pageReads() >= readsBefore + 2,
                                     30000).catch(() => false);
        await afterFrames(page, 10);
        const later = await boardShown(page);
        const others = await readers.stop();
        check(`the page read the board again (${pageReads() - readsBefore} reads since the game was sent, 2 wanted; ${others} ` +
              `reads of others meanwhile) and shows ${JSON.stringify(later.lines)}, its game still at rank ${rank}`,
              reread && onBoard(later) && others > 0);
        await checkNoErrors(page, record, 'the page through nginx');
        await page.close();
    } finally {
        await chromium.close();
    }
}

// No server behind nginx: the API's 503, in JSON, with a time to ask again.
async function checkServersGone(front, authority, servers) {
    for (const server of servers) await server.stop();
    for (const [method, path] of [['POST', '/api/games'], ['GET', '/api/board']]) {
        const answer = await overHttp2(front, authority, path, { method, from: '127.0.0.6' });
        check(`the servers stopped, ${method} ${path}: ${answer.status}, Retry-After ${answer.headers['retry-after']}, ` +
              `${JSON.stringify(json(answer))}`,
              answer.status === 503 && Number(answer.headers['retry-after']) > 0 &&
              typeof json(answer)?.error === 'string' && answer.headers['content-type'] === 'application/json');
    }
}

if (!process.argv.includes('--scores')) {
    console.log('SKIP: this build has no zelmur-scores (configure with -DZELMUR_SCORES=ON to test the front)');
    process.exit(kSkipped);
}

await runTest(async (options) => {
    const database = process.env.ZELMUR_TEST_POSTGRES;
    if (!database) throw new Error('no database: run the test beside a cluster (tests/scores/postgres_cluster.sh)');
    const folder = frontFolder();
    let started = Date.now();
    const authority = await makeAuthority(folder, kName);
    // One after the other: the first makes the tables.
    const servers = [];
    for (let i = 0; i < 2; ++i) servers.push(await startServer(options.scores, database, ['--trust-proxy']));
    const front = await startFront({ folder, www: options.www, authority,
                                     scores: servers.map((server) => `127.0.0.1:${server.port}`) });
    try {
        info(`the authority, two servers and nginx ${front.version} in ${((Date.now() - started) / 1000).toFixed(1)} s`);
        checkConfiguration(front);
        started = Date.now();
        await checkFiles(front, authority);
        await checkRefusedPaths(front, authority);
        await checkRanges(front, authority);
        await checkPlainHttp(front);
        await checkForwardedAddress(front, authority, servers);
        await checkLimits(front, authority);
        info(`node's clients in ${((Date.now() - started) / 1000).toFixed(1)} s`);
        started = Date.now();
        await playThrough(front, authority, servers);
        info(`Chromium's game in ${((Date.now() - started) / 1000).toFixed(1)} s`);
        await checkServersGone(front, authority, servers);
    } finally {
        for (const server of servers) await server.stop();
        await front.stop();
    }
});
