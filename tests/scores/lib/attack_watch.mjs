// What an attack on the server costs it and its other clients: another
// client reads the board over and over while the attack runs, the server's
// memory and descriptors are read from /proc before and after, and the
// descriptors are waited for until they come back to what they were.
import http from 'node:http';
import { check, info } from '../../web/lib/report.mjs';
import { sleep } from '../../web/lib/helpers.mjs';
import { describeUsage, fdsSettled, usage } from './proc_usage.mjs';

// The bounds every attack is held to: the server's resident memory at its
// peak, what it keeps once the attack is over, and the slowest answer to
// another client meanwhile (an answer comes in milliseconds; a client kept
// waiting behind the attack takes seconds).
export const kMostResidentMb = 100;
export const kMostKeptMb = 24;
export const kSlowestOtherMs = 2000;

// The address of the other client; attacks come from addresses of their own.
export const kOtherClient = '127.0.0.2';

// One read of the board: its status and time, or its failure.
function readBoard(server, from, ms) {
    const began = Date.now();
    return new Promise((resolve) => {
        const req = http.get({ host: '127.0.0.1', port: server.port, path: '/api/board', localAddress: from, agent: false },
            (res) => {
                res.resume();
                res.on('end', () => resolve({ status: res.statusCode, ms: Date.now() - began }));
                res.on('error', (error) => resolve({ status: String(error), ms: Date.now() - began }));
            });
        req.setTimeout(ms, () => req.destroy(new Error(`no answer in ${ms} ms`)));
        req.on('error', (error) => resolve({ status: String(error.message), ms: Date.now() - began }));
    });
}

// otherClient(server): reads the board over and over, a little apart, until
// stopped; stop() gives { reads: [{ status, ms }] } once the read in hand
// has ended.
export function otherClient(server, { from = kOtherClient, everyMs = 100 } = {}) {
    let going = true;
    const reads = [];
    const loop = (async () => {
        while (going) {
            reads.push(await readBoard(server, from, 30000));
            if (going) await sleep(everyMs);
        }
    })();
    return {
        stop: async () => {
            going = false;
            await loop;
            return reads;
        },
    };
}

// watched(server, attack): runs `attack()` while another client reads the
// board; { outcome (what attack gave), before, after (usages), settled ({
// fds, ms }: the wait for the descriptors), reads }.
export async function watched(server, attack) {
    const pid = server.child.pid;
    // The database's files are opened as the server needs more connections
    // to it, and kept: the count leaves them out. The first read opens
    // whatever else the server keeps open for good.
    const apart = /^sqlite (.+)$/.exec(server.board)?.[1];
    await readBoard(server, kOtherClient, 30000);
    const before = usage(pid, apart);
    const other = otherClient(server);
    let outcome;
    let reads;
    try {
        outcome = await attack();
    } finally {
        reads = await other.stop();
    }
    const settled = await fdsSettled(pid, before.fds, apart);
    const after = usage(pid, apart);
    return { outcome, before, after, settled, reads };
}

// checkHeld(row, server, watch): the checks every attack is held to: the
// other client answered meanwhile, the memory bounded, the descriptors back,
// the server still running. Prints the memory line the benchmark reads.
export function checkHeld(row, server, { before, after, settled, reads }) {
    const answered = reads.filter((r) => r.status === 200);
    const slowest = Math.max(...reads.map((r) => r.ms));
    check(`${row}: another client's board reads meanwhile: ${answered.length} of ${reads.length} answered 200, ` +
          `the slowest in ${slowest} ms` +
          (answered.length < reads.length ? ` (${[...new Set(reads.map((r) => r.status))].join(', ')})` : ''),
          reads.length > 0 && answered.length === reads.length && slowest <= kSlowestOtherMs);
    check(`${row}: the server's memory: before ${describeUsage(before)}; after ${describeUsage(after)}`,
          after.peakMb < kMostResidentMb && after.rssMb - before.rssMb < kMostKeptMb);
    check(`${row}: its descriptors (but the database's) back to ${before.fds}: ${settled.fds} after ${settled.ms} ms`, settled.fds <= before.fds);
    check(`${row}: the server still runs`, server.child.exitCode === null && server.child.signalCode === null);
    info(`memory: ${row}: peak ${after.peakMb.toFixed(1)} MB resident (${before.rssMb.toFixed(1)} MB before, ` +
         `${after.rssMb.toFixed(1)} MB after)`);
}
