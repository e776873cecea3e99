// A zelmur-scores of the test's own: started on a free port of the test's
// network, its log read line by line, stopped (or killed) when asked.
import { readFileSync } from 'node:fs';
import { start, stop, waitFor, kServerStartMs } from '../../web/lib/helpers.mjs';

const kServing = /^zelmur-scores: serving http:\/\/([^/]+):(\d+)\/ \(board in (.+)\)$/;

// startServer(program, database, args): { base, port, banner, before, log,
// child, stop(), kill() }; `log` holds every line written to the standard
// error after the serving line (one a request), `before` any line before it.
export async function startServer(program, database, args = []) {
    const child = start(program, ['--host', '127.0.0.1', '--port', '0', '--database', database, ...args]);
    const lines = [];
    let partial = '';
    child.stderr.setEncoding('utf8');
    child.stderr.on('data', (chunk) => {
        partial += chunk;
        const complete = partial.split('\n');
        partial = complete.pop();
        lines.push(...complete);
    });
    const exited = new Promise((resolve) => child.once('exit', (code, signal) => resolve({ code, signal })));
    let ended = null;
    exited.then((end) => { ended = end; });
    // The serving line should come first; what came before it is kept for
    // the test that checks so.
    const at = await waitFor('zelmur-scores to say where it serves', () => {
        const found = lines.findIndex((line) => kServing.test(line));
        if (found >= 0) return found + 1;
        if (ended) throw new Error(`zelmur-scores ended before serving (${JSON.stringify(ended)}): ${lines.join('\n')}${partial}`);
        return false;
    }, kServerStartMs) - 1;
    const serving = kServing.exec(lines[at]);
    return {
        base: `http://127.0.0.1:${serving[2]}`,
        port: Number(serving[2]),
        banner: lines[at],
        before: lines.slice(0, at),
        board: serving[3],
        lines,
        get log() { return lines.slice(at + 1); },
        child,
        exited,
        stop: () => stop(child),
        kill: async () => {
            child.kill('SIGKILL');
            return exited;
        },
    };
}

// exitOf(program, args): how a zelmur-scores that is expected not to serve
// ends: { code, stderr }; one that serves all the same is stopped, and its
// code is 'serving'.
export async function exitOf(program, args) {
    const child = start(program, args);
    let stderr = '';
    let serving;
    const served = new Promise((resolve) => { serving = resolve; });
    child.stderr.setEncoding('utf8');
    child.stderr.on('data', (chunk) => {
        stderr += chunk;
        if (stderr.split('\n').some((line) => kServing.test(line))) serving('serving');
    });
    const ended = new Promise((resolve) => child.once('exit', (c) => resolve(c)));
    const code = await Promise.race([ended, served]);
    if (code === 'serving') await stop(child);
    return { code, stderr };
}

// cpuTicks(child): the processor time the process has used, in clock ticks,
// from /proc: a test waits on it to know that the server is at work.
export function cpuTicks(child) {
    const stat = readFileSync(`/proc/${child.pid}/stat`, 'utf8');
    const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
    return Number(fields[11]) + Number(fields[12]);  // utime and stime
}
