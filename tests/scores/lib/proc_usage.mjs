// What a process holds, read from /proc: its resident memory now and at its
// peak, its open descriptors and threads, and the processor time it has
// used; and a wait for its descriptors to come back down once a test's
// connections are gone.
import { readdirSync, readFileSync, readlinkSync } from 'node:fs';
import { waitFor } from '../../web/lib/helpers.mjs';

const kbField = (status, name) => Number(new RegExp(`^${name}:\\s+(\\d+) kB$`, 'm').exec(status)?.[1] ?? NaN);

// The descriptors open but those of files under `apart` (the database's,
// which a server opens as it needs more connections to it, and keeps).
function openDescriptors(pid, apart) {
    const fds = readdirSync(`/proc/${pid}/fd`);
    if (!apart) return fds.length;
    return fds.filter((fd) => {
        try {
            return !readlinkSync(`/proc/${pid}/fd/${fd}`).startsWith(apart);
        } catch {
            return false;  // closed meanwhile
        }
    }).length;
}

// usage(pid, apart): { rssMb, peakMb, fds, threads, cpuTicks } (peakMb is
// VmHWM, the most the process has held resident since it started; fds
// leaves out the files whose path starts with `apart`, where given).
export function usage(pid, apart = undefined) {
    const status = readFileSync(`/proc/${pid}/status`, 'utf8');
    const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
    const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
    return {
        rssMb: kbField(status, 'VmRSS') / 1024,
        peakMb: kbField(status, 'VmHWM') / 1024,
        fds: openDescriptors(pid, apart),
        threads: Number(/^Threads:\s+(\d+)$/m.exec(status)?.[1] ?? NaN),
        cpuTicks: Number(fields[11]) + Number(fields[12]),  // utime and stime
    };
}

// The clock ticks of /proc/PID/stat's times: 100 a second on Linux.
export const kTicksPerSecond = 100;

// fdsSettled(pid, most, apart, ms): waits until the process holds at most
// `most` descriptors (as usage counts them); { fds, ms } with the count then
// and how long that took, or the count at the deadline (over `most`) where
// it never came down.
export async function fdsSettled(pid, most, apart = undefined, ms = 15000) {
    const began = Date.now();
    try {
        await waitFor(`at most ${most} open descriptors`, () => usage(pid, apart).fds <= most, ms, 20);
    } catch {
        // the count at the deadline is the answer
    }
    return { fds: usage(pid, apart).fds, ms: Date.now() - began };
}

// A short line of a usage, for the checks' messages.
export const describeUsage = (u) =>
    `${u.rssMb.toFixed(1)} MB resident (peak ${u.peakMb.toFixed(1)} MB), ${u.fds} descriptors, ${u.threads} threads`;
