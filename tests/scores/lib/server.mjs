// A zelmur-scores of the test's own: started on a free port of the test's
// network, its log read line by line, stopped (or killed) when asked.
import { readFileSync } from 'node:fs';
import { start, stop, waitFor, kServerStartMs } from '../../web/lib/helpers.mjs';

const kServing = /^zelmur-scores: serving http:\/\/([^/]+):(\d+)\/ \(board in (.+)\)$/;

// A request's line: its time, the client's address, the method, the path
// without its query, the status and the milliseconds it took.
const kRequestLine = /^(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ) (\S+) (\S+) (\S+) (\d{3}) (\d+) ms$/;

// The longest a request's line may take to reach the log once its answer is
// in. The server writes the line just after it sends the answer, a moment
// later however busy the machine: only a line never written takes this long.
export const kLogLineMs = 30000;

// startServer(program, database, args): { base, port, banner, before, log,
// outputEnded, child, exited, stop(), kill() }; `log` holds every line
// written to the standard error after the serving line (one a request),
// `before` any line before it; `outputEnded` says no more can come.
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
    // The process may end before node has read all it wrote: its output is
    // whole once the pipe closes.
    let ended = null;
    const closed = new Promise((resolve) => child.once('close', (code, signal) => {
        ended = { code, signal };
        resolve(ended);
    }));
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
        get outputEnded() { return ended !== null; },
        child,
        exited,
        // Once stopped or killed, the log holds all the server wrote.
        stop: async () => {
            await stop(child);
            await closed;
        },
        kill: async () => {
            child.kill('SIGKILL');
            await closed;
            return exited;
        },
    };
}

// requestLine(line): a line of the log as { time, address, method, path,
// status, ms }, or null where it is not a request's.
export function requestLine(line) {
    const fields = kRequestLine.exec(line);
    if (!fields) return null;
    const [, time, address, method, path, status, ms] = fields;
    return { time, address, method, path, status: Number(status), ms: Number(ms), line };
}

// A request's own line: the same method, path and status, and the same
// address where the request names one.
const isLineOf = (request, line) => line.method === request.method && line.path === request.path &&
    line.status === request.status && (request.address === undefined || line.address === request.address);

// Each request its own line of the log, the ones that name more fields
// first: [line or undefined], in the order of the requests.
function linesOf(requests, log) {
    const lines = log.map(requestLine).filter(Boolean);
    const taken = new Set();
    const found = requests.map(() => undefined);
    const order = requests.map((request, i) => i)
        .sort((a, b) => Number(requests[b].address !== undefined) - Number(requests[a].address !== undefined));
    for (const i of order) {
        const at = lines.findIndex((line, j) => !taken.has(j) && isLineOf(requests[i], line));
        if (at < 0) continue;
        taken.add(at);
        found[i] = lines[at];
    }
    return found;
}

// loggedRequests(server, requests): waits until the log holds a line of its
// own for each request answered ({ method, path, status, address }, the
// address left out where any will do), as the server writes it once the
// answer is sent. Returns each request's line, in their order, undefined for
// one whose line did not come before kLogLineMs or the end of the server's
// output, for the test's check to tell.
export async function loggedRequests(server, requests, ms = kLogLineMs) {
    const allThere = () => linesOf(requests, server.log).every(Boolean);
    try {
        await waitFor('the requests\' lines in the log', () => allThere() || server.outputEnded, ms, 10);
    } catch {
        // the deadline passed: what came is the answer
    }
    return linesOf(requests, server.log);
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
    // Its code once all it wrote is read: the process's end may come first.
    const ended = new Promise((resolve) => child.once('close', (c) => resolve(c)));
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
