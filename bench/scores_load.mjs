// The scores server under load, on one database: board reads by many
// concurrent clients (reads a second, and the median and 99th percentile of
// their latency), and 3-minute games (3,600 frames of play and more, as a
// scripted player plays them) checked and stored a second, with one replay
// thread and with one a core. Prints a short table.
//   node scores_load.mjs --server ZELMUR-SCORES --replays ZELMUR_MAKE_RANKED_REPLAY
//                        [--database sqlite|postgresql] [--seconds S] [--clients N]
// PostgreSQL: the cluster of ZELMUR_TEST_POSTGRES (tests/scores/postgres_cluster.sh).
import { execFileSync } from 'node:child_process';
import { parseArgs } from 'node:util';
import { resolve } from 'node:path';
import { Worker } from 'node:worker_threads';
import { stopHelpers } from '../tests/web/lib/helpers.mjs';
import { databaseKinds } from '../tests/scores/lib/databases.mjs';
import { askSeed, submit } from '../tests/scores/lib/games.mjs';
import { ReplayMaker } from '../tests/scores/lib/replay_maker.mjs';
import { cpuTicks } from '../tests/scores/lib/server.mjs';
import { startScores } from './scores_logged_server.mjs';

function cores() {
    return Number(execFileSync('nproc', { encoding: 'utf8' }).trim());
}

function percentile(sorted, p) {
    return sorted[Math.min(sorted.length - 1, Math.floor((p / 100) * sorted.length))];
}

// Replays for `count` seeds of a server, made by several makers at once.
async function gamesFor(server, program, args, count, makers) {
    const seeds = [];
    for (let i = 0; i < count; ++i) seeds.push(await askSeed(server));
    const pool = Array.from({ length: makers }, () => new ReplayMaker(program, args));
    const games = await Promise.all(seeds.map(async ({ id, seed }, i) => ({ id, replay: await pool[i % makers].make(seed) })));
    for (const maker of pool) maker.close();
    return games;
}

async function main() {
    const { values } = parseArgs({
        options: {
            server: { type: 'string' },
            replays: { type: 'string' },
            database: { type: 'string', default: 'sqlite' },
            seconds: { type: 'string', default: '5' },
            clients: { type: 'string', default: '64' },
        },
    });
    if (!values.server || !values.replays || !['sqlite', 'postgresql'].includes(values.database)) {
        console.error('usage: node scores_load.mjs --server ZELMUR-SCORES --replays ZELMUR_MAKE_RANKED_REPLAY ' +
                      '[--database sqlite|postgresql] [--seconds S] [--clients N]');
        process.exit(2);
    }
    const program = resolve(values.server);
    const replays = resolve(values.replays);
    const kind = databaseKinds().find((k) => k.name === values.database);
    if (!kind) {
        console.error('scores_load: PostgreSQL needs ZELMUR_TEST_POSTGRES (run it through tests/scores/postgres_cluster.sh)');
        process.exit(2);
    }
    const n = cores();
    const seconds = Number(values.seconds);
    const clients = Number(values.clients);
    // Every client here comes from one address, as through a balancer
    // (--trust-proxy leaves the connections of one address to its bounds).
    const relaxed = ['--fastest-pace', '1000000', '--seed-every', '0', '--submit-every', '0', '--replay-queue', '100000',
                     '--trust-proxy'];
    const rows = [];

    // Board reads: a board of 100 games, read by `clients` clients spread
    // over reading threads, over kept-alive connections (as a browser
    // reads) and over a new connection for each read.
    {
        const server = await startScores(program, ['--database', kind.fresh('reads'), ...relaxed]);
        const games = await gamesFor(server, replays, ['--frames', '200'], 100, n);
        await Promise.all(games.map((g) => submit(server, g.id, { name: 'bench', replay: g.replay })));
        const threads = Math.max(1, Math.min(4, Math.floor(n / 2)));
        for (const keepAlive of [true, false]) {
            const results = await Promise.all(Array.from({ length: threads }, (_, i) => new Promise((done, fail) => {
                const share = Math.floor(clients / threads) + (i < clients % threads ? 1 : 0);
                const worker = new Worker(new URL('./scores_board_reader.mjs', import.meta.url),
                                          { workerData: { port: server.port, clients: share, ms: seconds * 1000, keepAlive } });
                worker.once('message', done);
                worker.once('error', fail);
            })));
            const latencies = results.flatMap((r) => r.latencies).sort((a, b) => a - b);
            const failures = results.reduce((sum, r) => sum + r.failures, 0);
            rows.push(`board reads, ${clients} clients (${threads} reading threads), ${seconds} s, ` +
                      `${keepAlive ? 'kept-alive connections' : 'a connection a read'}: ` +
                      `${Math.round(latencies.length / seconds)} a second, p50 ${percentile(latencies, 50).toFixed(2)} ms, ` +
                      `p99 ${percentile(latencies, 99).toFixed(2)} ms` + (failures ? `, ${failures} failed` : ''));
        }
        await server.stop();
    }

    // 3-minute games: as many as a few seconds of checking, sent with twice
    // as many in flight as there are replay threads.
    rows.push('3-minute games checked and stored:');
    // The server's own processor time gives the games a core checks and
    // stores whatever else the machine runs meanwhile.
    const ticks = Number(execFileSync('getconf', ['CLK_TCK'], { encoding: 'utf8' }).trim());
    rows.push('  replay threads   games   seconds   games a second   a second per thread   per CPU second');
    for (const threads of [...new Set([1, n])]) {
        const server = await startScores(program, ['--database', kind.fresh(`games${threads}`), ...relaxed,
                                                   '--replay-threads', String(threads)]);
        const games = await gamesFor(server, replays, ['--frames', '3600'], Math.max(60, 40 * threads), n);
        let next = 0;
        let refused = 0;
        const cpuBefore = cpuTicks(server.child);
        const began = process.hrtime.bigint();
        await Promise.all(Array.from({ length: 2 * threads }, async () => {
            while (next < games.length) {
                const game = games[next++];
                const answer = await submit(server, game.id, { name: 'bench', replay: game.replay });
                if (answer.status !== 201) ++refused;
            }
        }));
        const took = Number(process.hrtime.bigint() - began) / 1e9;
        const cpu = (cpuTicks(server.child) - cpuBefore) / ticks;
        await server.stop();
        const rate = games.length / took;
        rows.push(`  ${String(threads).padStart(14)}   ${String(games.length).padStart(5)}   ${took.toFixed(2).padStart(7)}` +
                  `   ${rate.toFixed(1).padStart(14)}   ${(rate / threads).toFixed(1).padStart(19)}` +
                  `   ${(games.length / cpu).toFixed(1).padStart(14)}` +
                  (refused ? `   (${refused} refused)` : ''));
    }
    const load = execFileSync('cat', ['/proc/loadavg'], { encoding: 'utf8' }).split(' ')[0];
    console.log(`zelmur-scores on ${kind.name}, ${n} cores (load average ${load} at the end):`);
    for (const row of rows) console.log(`  ${row}`);
    await stopHelpers();
}

await main();
