// A virtual X display of the test's own: Firefox runs headed on it (it keeps
// WebGL off headless with a software renderer) and the desktop renderer draws
// on it.
import { closeSync, existsSync, mkdirSync, openSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { kServerStartMs, scratch, start, waitFor } from './helpers.mjs';
import { info } from './report.mjs';

let display = '';

// startDisplay(): the DISPLAY value of a running Xvfb, started once and
// stopped with the other helpers.
export async function startDisplay() {
    if (display) return display;
    const dir = join(scratch, 'xvfb');
    mkdirSync(dir, { recursive: true });
    // Each test's network has its display numbers to itself, so tests side by
    // side often take the same one, and an X server compiles its keymap into
    // a file named after its number (/var/lib/xkb/server-0.xkm): two servers
    // starting at once can read each other's half-written file and end
    // ("Failed to activate virtual core keyboard"). Such a start is tried again.
    for (let attempt = 1; ; attempt += 1) {
        try {
            display = `:${await startXvfb(join(dir, 'display'))}`;
            break;
        } catch (error) {
            if (!error.endedAtStart || attempt === 3) throw error;
            info(`${error.message}: started again`);
        }
    }
    const taken = displaysTakenBelow(Number(display.slice(1))).map((n) => `:${n}`).join(' ');
    info(`Xvfb on ${display}${taken ? ` (taken, so passed over: ${taken})` : ''}`);
    return display;
}

// startXvfb(numberFile): the number of the display a new Xvfb has taken.
async function startXvfb(numberFile) {
    const fd = openSync(numberFile, 'w');
    // Xvfb picks a free display and writes its number to fd 3.
    const server = start('Xvfb', ['-displayfd', '3', '-screen', '0', '1280x1024x24', '-nolisten', 'tcp', '-noreset'],
                   { stdio: ['ignore', 'ignore', 'pipe', fd] });
    closeSync(fd);
    let log = '';
    server.stderr.on('data', (chunk) => { log += chunk; });
    return waitFor('Xvfb to start', () => {
        if (server.exitCode !== null) {
            const why = log.split('\n').find((line) => /\(EE\) \S/.test(line)) ?? log.slice(-300);
            const error = new Error(`Xvfb ended as it started (${why.trim()})`);
            error.endedAtStart = true;
            throw error;
        }
        const text = readFileSync(numberFile, 'utf8').trim();
        return /^\d+$/.test(text) ? text : '';
    }, kServerStartMs);
}

// The display numbers below `limit` that a server holds or claims: a lock
// file or socket file in /tmp, or an abstract socket in this network namespace.
function displaysTakenBelow(limit) {
    const sockets = readFileSync('/proc/net/unix', 'utf8');
    const taken = [];
    for (let n = 0; n < limit; n += 1) {
        const socket = new RegExp(` @?/tmp/\\.X11-unix/X${n}$`, 'm');
        if (existsSync(`/tmp/.X${n}-lock`) || existsSync(`/tmp/.X11-unix/X${n}`) || socket.test(sockets)) {
            taken.push(n);
        }
    }
    return taken;
}
