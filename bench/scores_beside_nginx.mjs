// Board reads from zelmur-scores beside nginx serving the same bytes as a
// static file, each on the same half of the cores with wrk on the other
// half: reads a second, p50 and p99, timeouts, at 64 and at 512 kept-alive
// clients, and the server's rate as a part of nginx's, against the goals.
//   node scores_beside_nginx.mjs --server ZELMUR-SCORES --replays ZELMUR_MAKE_RANKED_REPLAY
//                                [--seconds S] [--clients N]
// Needs nginx and wrk (scripts/install-deps.sh tests); run it where the
// servers are reachable only by it (scripts/private_network.sh).
import { execFile, execFileSync, spawn } from 'node:child_process';
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import net from 'node:net';
import { join, resolve } from 'node:path';
import { parseArgs, promisify } from 'node:util';
import { scratch, stopHelpers, track, untrack, waitFor, kServerStartMs } from '../tests/web/lib/helpers.mjs';
import { askSeed, submit } from '../tests/scores/lib/games.mjs';
import { request } from '../tests/scores/lib/http.mjs';
import { ReplayMaker } from '../tests/scores/lib/replay_maker.mjs';
import { startScores } from './scores_logged_server.mjs';

const kGoals = { ratio: 0.5, p99At64: 5, p99At512: 20 };

// The cores this process may run on (Cpus_allowed_list: "0-3,8,10-11").
function allowedCores() {
    const list = /^Cpus_allowed_list:\s+(\S+)$/m.exec(readFileSync('/proc/self/status', 'utf8'))[1];
    return list.split(',').flatMap((part) => {
        const [from, to = from] = part.split('-').map(Number);
        return Array.from({ length: to - from + 1 }, (_, i) => from + i);
    });
}

// The cores the servers run on and those wrk runs on: half each.
function coreHalves() {
    const cores = allowedCores();
    const half = Math.max(1, Math.floor(cores.length / 2));
    const server = cores.slice(0, half);
    const load = cores.length > 1 ? cores.slice(half) : cores;
    return { server: server.join(','), serverCount: server.length, load: load.join(','), loadCount: load.length };
}

function freePort() {
    return new Promise((done, fail) => {
        const probe = net.createServer();
        probe.once('error', fail);
        probe.listen(0, '127.0.0.1', () => {
            const { port } = probe.address();
            probe.close(() => done(port));
        });
    });
}

// wrk's time as milliseconds: "812.00us", "1.23ms", "2.01s".
function milliseconds(text) {
    const [, number, unit] = /^([\d.]+)(us|ms|s|m)$/.exec(text) ?? [];
    return Number(number) * { us: 0.001, ms: 1, s: 1000, m: 60000 }[unit];
}

// One wrk run: { rate, p50, p99, timeouts, errors, non2xx }.
async function wrk(port, clients, seconds, cores, threads) {
    const { stdout: out } = await promisify(execFile)('taskset', ['-c', cores, 'wrk', '--latency',
        '-t', String(Math.min(threads, clients)), '-c', String(clients), '-d', `${seconds}s`,
        `http://127.0.0.1:${port}/api/board`], { encoding: 'utf8' });
    const percentile = (p) => milliseconds(new RegExp(`^\\s+${p}%\\s+(\\S+)$`, 'm').exec(out)?.[1] ?? 'NaN');
    const errors = /Socket errors: connect (\d+), read (\d+), write (\d+), timeout (\d+)/.exec(out);
    return {
        rate: Number(/^Requests\/sec:\s+([\d.]+)$/m.exec(out)?.[1] ?? NaN),
        p50: percentile(50),
        p99: percentile(99),
        timeouts: errors ? Number(errors[4]) : 0,
        errors: errors ? Number(errors[1]) + Number(errors[2]) + Number(errors[3]) : 0,
        non2xx: Number(/Non-2xx or 3xx responses: (\d+)/.exec(out)?.[1] ?? 0),
    };
}

// nginx serving `file` at /api/board, on `cores`, from a folder of its own.
async function startNginx(file, cores, workers) {
    const prefix = join(scratch, 'nginx');
    mkdirSync(join(prefix, 'logs'), { recursive: true });
    const port = await freePort();
    const conf = join(prefix, 'nginx.conf');
    writeFileSync(conf, [
        // As root its workers would read as nobody, who cannot enter the scratch folder.
        process.getuid?.() === 0 ? 'user root;' : '',
        'daemon off;', `worker_processes ${workers};`, `pid ${prefix}/nginx.pid;`, `error_log ${prefix}/logs/error.log warn;`,
        'events { worker_connections 8192; }',
        'http {',
        // A line a request, as zelmur-scores writes one and as a real host
        // keeps one: to a file, held a moment and written with the others
        // (50 ms at most), as zelmur-scores holds its own. Its workers one
        // to a core it is given, its kept-alive connections unbounded in
        // requests, as zelmur-scores's are. The board's file held open
        // (open_file_cache), as zelmur-scores holds its answer: without it
        // nginx opens the file for every read, and measures that instead.
        `  log_format board '$time_iso8601 $remote_addr $request_method $request_uri $status $request_time';`,
        `  access_log ${prefix}/logs/access.log board buffer=64k flush=50ms;`,
        '  keepalive_requests 100000000; keepalive_timeout 65s; open_file_cache max=16; open_file_cache_valid 1s;',
        ...['client_body', 'proxy', 'fastcgi', 'uwsgi', 'scgi'].map((kind) => `  ${kind}_temp_path ${prefix}/${kind};`),
        `  server { listen 127.0.0.1:${port} backlog=4096;`,
        `    location = /api/board { default_type application/json; add_header Cache-Control no-store; alias ${file}; } }`,
        '}',
    ].join('\n'));
    const child = spawn('taskset', ['-c', cores, 'nginx', '-p', prefix, '-e', `${prefix}/logs/error.log`, '-c', conf],
                        { stdio: ['ignore', 'ignore', 'inherit'] });
    track(child.pid);
    const ended = new Promise((done) => child.once('exit', done));
    await waitFor('nginx to answer', async () => (await request({ port }, 'GET', '/api/board').catch(() => null))?.status === 200,
                  kServerStartMs);
    return {
        port,
        stop: async () => {
            child.kill('SIGQUIT');  // nginx's graceful stop
            await ended;
            untrack(child.pid);
        },
    };
}

async function main() {
    const { values } = parseArgs({ options: { server: { type: 'string' }, replays: { type: 'string' },
                                              seconds: { type: 'string', default: '10' }, clients: { type: 'string' } } });
    if (!values.server || !values.replays) {
        console.error('usage: node scores_beside_nginx.mjs --server ZELMUR-SCORES --replays ZELMUR_MAKE_RANKED_REPLAY [--seconds S] [--clients N]');
        process.exit(2);
    }
    const seconds = Number(values.seconds);
    const counts = values.clients ? [Number(values.clients)] : [64, 512];
    const cores = coreHalves();
    // This process's own work stays off the servers' cores.
    execFileSync('taskset', ['-a', '-p', '-c', cores.load, String(process.pid)], { stdio: 'ignore' });

    // A board of 100 games, as the page reads it. wrk's clients all come
    // from one address, as they would through a balancer: the server is
    // told it is behind one (--trust-proxy), which leaves the connections of
    // one address to the balancer's bounds; no request names another.
    const server = await startScores(resolve(values.server), ['--database', join(scratch, 'beside-nginx.sqlite'),
        '--fastest-pace', '1000000', '--seed-every', '0', '--submit-every', '0', '--replay-queue', '100000',
        '--trust-proxy'], cores.server);
    const maker = new ReplayMaker(resolve(values.replays), ['--frames', '200']);
    for (let i = 0; i < 100; ++i) {
        const { id, seed } = await askSeed(server);
        const answer = await submit(server, id, { name: `reader ${i % 10}`, replay: await maker.make(seed) });
        if (answer.status !== 201) throw new Error(`a game was not ranked: ${answer.status} ${answer.text}`);
    }
    maker.close();
    const board = await request(server, 'GET', '/api/board');
    const file = join(scratch, 'board.json');
    writeFileSync(file, board.text);
    const nginx = await startNginx(file, cores.server, cores.serverCount);

    console.log(`board reads (${Buffer.byteLength(board.text)} bytes), kept-alive connections, ${seconds} s each, ` +
                `the servers on cores ${cores.server}, wrk with ${cores.loadCount} threads on cores ${cores.load}:`);
    console.log('  clients   server         reads/s   p50 ms   p99 ms   timeouts   errors');
    const row = (clients, name, r) => console.log(`  ${String(clients).padStart(7)}   ${name.padEnd(13)}` +
        `  ${r.rate.toFixed(0).padStart(8)}  ${r.p50.toFixed(2).padStart(7)}  ${r.p99.toFixed(2).padStart(7)}` +
        `  ${String(r.timeouts).padStart(9)}  ${String(r.errors + r.non2xx).padStart(7)}`);
    const verdicts = [];
    for (const clients of counts) {
        const ours = await wrk(server.port, clients, seconds, cores.load, cores.loadCount);
        const theirs = await wrk(nginx.port, clients, seconds, cores.load, cores.loadCount);
        row(clients, 'zelmur-scores', ours);
        row(clients, 'nginx', theirs);
        const ratio = ours.rate / theirs.rate;
        const p99Goal = clients <= 64 ? kGoals.p99At64 : kGoals.p99At512;
        verdicts.push(`  ${clients} clients: ratio ${ratio.toFixed(2)} (goal ≥ ${kGoals.ratio}: ${ratio >= kGoals.ratio ? 'met' : 'missed'}), ` +
                      `p99 ${ours.p99.toFixed(2)} ms (goal ≤ ${p99Goal} ms: ${ours.p99 <= p99Goal ? 'met' : 'missed'}), ` +
                      `${ours.timeouts} timeouts (goal none: ${ours.timeouts === 0 ? 'met' : 'missed'})`);
    }
    for (const line of verdicts) console.log(line);
    await nginx.stop();
    await server.stop();
    await stopHelpers();
}

await main();
