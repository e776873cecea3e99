// The helper processes a test starts (virtual display, sound server, the
// native tool), stopped when the test ends, however it ends: on exit, on a
// signal, and by a watchdog if the test itself is killed outright.
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { constants, tmpdir } from 'node:os';
import { join } from 'node:path';

export const scratch = mkdtempSync(join(process.env.TMPDIR ?? tmpdir(), 'zelmur-web-'));
const pidFile = join(scratch, 'pids');
const tracked = new Set();

function writePids() {
    writeFileSync(pidFile, [...tracked].join('\n') + '\n');
}

export function track(pid) {
    tracked.add(pid);
    writePids();
}

export function untrack(pid) {
    tracked.delete(pid);
    writePids();
}

function killLeftovers() {
    for (const pid of tracked) {
        try {
            process.kill(pid, 'SIGKILL');
        } catch {
            // already gone
        }
    }
    tracked.clear();
    rmSync(scratch, { recursive: true, force: true });
}

writePids();
process.on('exit', killLeftovers);
for (const signal of ['SIGINT', 'SIGTERM', 'SIGHUP']) {
    process.on(signal, () => process.exit(128 + constants.signals[signal]));
}
// If this process is killed with SIGKILL its exit handler never runs.
const watchdog = spawn('sh', ['-c',
    'while kill -0 "$1" 2>/dev/null; do sleep 0.5; done; kill -KILL $(cat "$2") 2>/dev/null; rm -rf "$3"',
    'watchdog', String(process.pid), pidFile, scratch], { stdio: 'ignore', detached: true });
watchdog.unref();

const children = [];

// start(command, args, options): a tracked child process.
export function start(command, args, options = {}) {
    const child = spawn(command, args, { stdio: ['ignore', 'ignore', 'pipe'], ...options });
    track(child.pid);
    children.push(child);
    child.once('exit', () => untrack(child.pid));
    return child;
}

// stopHelpers(): stops every helper still running, the last started first, so
// that an X server removes its lock and socket files.
export async function stopHelpers() {
    while (children.length > 0) await stop(children.pop());
}

// stop(child): TERM, then KILL after a second, and waits for its end.
export async function stop(child) {
    if (!child || child.exitCode !== null || child.signalCode !== null) return;
    const ended = new Promise((resolve) => child.once('exit', resolve));
    child.kill('SIGTERM');
    const timer = setTimeout(() => child.kill('SIGKILL'), 1000);
    await ended;
    clearTimeout(timer);
}

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// The longest a helper server (X, sound, WebDriver) may take to start: it is
// ready in a fraction of a second, but a machine busy with other tests and
// other Debian roots may hold it up for many.
export const kServerStartMs = 60000;

// waitFor(what, probe, ms): polls until probe() gives something truthy.
export async function waitFor(what, probe, ms = 10000, every = 50) {
    const end = Date.now() + ms;
    for (;;) {
        const value = await probe();
        if (value) return value;
        if (Date.now() > end) throw new Error(`timed out after ${ms} ms waiting for ${what}`);
        await sleep(every);
    }
}
