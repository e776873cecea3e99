// A zelmur-scores for the benchmarks: its log (a line a request) written to
// a file, as a real server's would be, rather than to a pipe the benchmark
// must keep reading while it measures; optionally on chosen cores.
import { closeSync, openSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { spawn } from 'node:child_process';
import { scratch, track, untrack, waitFor, kServerStartMs } from '../tests/web/lib/helpers.mjs';

let started = 0;

// startScores(program, args, cores): { port, child, stop() }; `cores` a
// taskset list, or undefined for any.
export async function startScores(program, args, cores = undefined) {
    const logFile = join(scratch, `zelmur-scores-${++started}.log`);
    const log = openSync(logFile, 'w');
    const command = [program, '--host', '127.0.0.1', '--port', '0', ...args];
    const child = cores ? spawn('taskset', ['-c', cores, ...command], { stdio: ['ignore', 'ignore', log] })
        : spawn(command[0], command.slice(1), { stdio: ['ignore', 'ignore', log] });
    track(child.pid);
    closeSync(log);
    const ended = new Promise((done) => child.once('exit', done));
    const serving = await waitFor('zelmur-scores to say where it serves', () => {
        if (child.exitCode !== null) throw new Error(`zelmur-scores ended: ${readFileSync(logFile, 'utf8')}`);
        return /^zelmur-scores: serving http:\/\/[^/]+:(\d+)\//m.exec(readFileSync(logFile, 'utf8'));
    }, kServerStartMs);
    return {
        port: Number(serving[1]),
        child,
        stop: async () => {
            if (child.exitCode === null && child.signalCode === null) {
                child.kill('SIGTERM');
                await ended;
            }
            untrack(child.pid);
        },
    };
}
