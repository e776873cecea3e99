// The scores server while its database is gone, on SQLite and on
// PostgreSQL: seeds and submissions are answered 503 with a reason and
// Retry-After, the board is answered from its last read, and once the
// database is back a game is ranked without the server being started again.
//
// SQLite's file and folder are made read-only, and in a second round the
// file unreadable, by chmod. The server holds itself to a file's permission
// bits even as root (to whom the kernel would let it write), so the same
// chmod takes the board away under root in CI and under a user at a desk.
// PostgreSQL's cluster is stopped and started again.
//   node test_api_database.mjs --server ZELMUR-SCORES --replays ZELMUR_MAKE_RANKED_REPLAY
import { execSync } from 'node:child_process';
import { chmodSync, mkdtempSync } from 'node:fs';
import { join } from 'node:path';
import { check } from '../web/lib/report.mjs';
import { scratch, sleep } from '../web/lib/helpers.mjs';
import { askSeed, board, isRefusal, playAndSubmit, submit } from './lib/games.mjs';
import { request } from './lib/http.mjs';
import { runScoresTest } from './lib/run_scores_test.mjs';

const kOpen = ['--fastest-pace', '2000', '--seed-every', '0', '--submit-every', '0'];

const kStale = /^110 - "stale"$/;
// The longest the board may be answered from its last read without a word,
// once its database is gone: far more than any server should take.
const kStaleWithinMs = 20000;

// The ways a database goes and comes back, and whether the board can still
// be read from it meanwhile.
function outages(db, path) {
    if (db.name === 'postgresql') {
        return [{
            what: 'PostgreSQL stopped',
            readable: false,
            take: () => execSync(`${db.control} stop`, { stdio: 'inherit' }),
            bringBack: () => execSync(`${db.control} start`, { stdio: 'inherit' }),
        }];
    }
    const folder = join(path, '..');
    const modes = (file, dir) => () => {
        chmodSync(path, file);
        chmodSync(folder, dir);
    };
    return [
        { what: 'the SQLite file and its folder read-only', readable: true, take: modes(0o444, 0o555), bringBack: modes(0o644, 0o755) },
        { what: 'the SQLite file unreadable', readable: false, take: modes(0o000, 0o755), bringBack: modes(0o644, 0o755) },
    ];
}

async function databaseGone({ db, serve, maker, database }) {
    // SQLite's file in a folder of its own, whose mode the test changes.
    const path = db.name === 'sqlite' ? join(mkdtempSync(join(scratch, 'board-')), 'board.sqlite') : database;
    const server = await serve(kOpen, path);
    const play = maker(['--frames', '200']);
    const first = await playAndSubmit(server, play, 'before');
    if (first.answer.status !== 201) throw new Error(`a game was refused: ${first.answer.text}`);

    for (const outage of outages(db, path)) {
        const shown = await board(server);
        // A game handed out before the database goes, submitted meanwhile
        // and again once it is back.
        const pending = await askSeed(server);
        const replay = await play.make(pending.seed);
        // A server that has not read the board before the database goes.
        const unread = await serve(kOpen, path);
        outage.take();
        try {
            const none = await request(unread, 'GET', '/api/board');
            check(`${outage.what}: a server that has not read the board answers ${none.status} ` +
                  `${none.headers.warning ?? ''} ${none.text}`,
                  (none.status === 503 && isRefusal(none)) || (none.status === 200 && (outage.readable ||
                      kStale.test(none.headers.warning ?? '')) && JSON.stringify(none.json.games) === JSON.stringify(shown)));
            await unread.stop();
            const refused = await submit(server, pending.id, { name: 'during', replay });
            check(`${outage.what}: a submission is answered ${refused.status}, Retry-After ` +
                  `${refused.headers['retry-after']}: ${refused.text}`,
                  refused.status === 503 && isRefusal(refused) && /database|board/i.test(refused.json.error) &&
                  /^\d+$/.test(refused.headers['retry-after'] ?? ''));
            const seed = await request(server, 'POST', '/api/games');
            check(`${outage.what}: a seed is answered ${seed.status}, Retry-After ${seed.headers['retry-after']}`,
                  seed.status === 503 && isRefusal(seed) && /^\d+$/.test(seed.headers['retry-after'] ?? ''));
            // The server may answer reads a moment apart from one query;
            // a board it cannot read again is answered as stale once it
            // asks the database.
            const reads = [];
            const began = Date.now();
            do {
                reads.push(await request(server, 'GET', '/api/board?limit=100'));
                if (outage.readable || kStale.test(reads.at(-1).headers.warning ?? '')) break;
                await sleep(100);
            } while (Date.now() - began < kStaleWithinMs);
            const warnings = [...new Set(reads.map((read) => read.headers.warning ?? 'none'))];
            check(`${outage.what}: the board is answered ${[...new Set(reads.map((r) => r.status))]} with the games ` +
                  `last read, ${reads.length} times in ${Date.now() - began} ms; Warning: ${warnings.join(', ')}`,
                  reads.every((read) => read.status === 200 &&
                                        JSON.stringify(read.json.games) === JSON.stringify(shown)) &&
                  (outage.readable ? warnings.join() === 'none' : kStale.test(reads.at(-1).headers.warning ?? '')));
        } finally {
            outage.bringBack();
        }
        const ranked = await submit(server, pending.id, { name: 'after', replay });
        const games = await board(server);
        check(`${outage.what}, then back: the game is ranked by the same server (${ranked.status}) and on the board`,
              ranked.status === 201 && games.length === shown.length + 1 &&
              games.some((g) => g.id === pending.id && g.name === 'after'));
        const read = await request(server, 'GET', '/api/board');
        check(`${outage.what}, then back: the board is read afresh (${read.headers.warning ?? 'no warning'})`,
              read.status === 200 && read.headers.warning === undefined);
    }
}

await runScoresTest([{ name: 'the database gone', label: 'gone', run: databaseGone }]);
