// The CPU time a process and all its descendants have used, read from
// /proc/PID/stat: a browser's own process, its renderers, its GPU process and
// its helpers alike.
import { execFileSync } from 'node:child_process';
import { readdirSync, readFileSync } from 'node:fs';

const kTicksPerSecond = Number(execFileSync('getconf', ['CLK_TCK'], { encoding: 'utf8' }));

// {pid: {ppid, ticks}} of every process there is. The command name in the
// second field may hold spaces and brackets, so the fields count from the
// last ')'; after it come state, ppid, ... and utime, stime as the 12th and
// 13th.
function processes() {
    const found = new Map();
    for (const name of readdirSync('/proc')) {
        if (!/^\d+$/.test(name)) continue;
        let stat;
        try {
            stat = readFileSync(`/proc/${name}/stat`, 'utf8');
        } catch {
            continue; // ended meanwhile
        }
        const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
        found.set(Number(name), { ppid: Number(fields[1]), ticks: Number(fields[11]) + Number(fields[12]) });
    }
    return found;
}

// cpuTicksOfTree(root): {pid: ticks} of root and its descendants now.
export function cpuTicksOfTree(root) {
    const all = processes();
    const tree = new Map();
    const wanted = [root];
    while (wanted.length > 0) {
        const pid = wanted.pop();
        const entry = all.get(pid);
        if (!entry) continue;
        tree.set(pid, entry.ticks);
        for (const [child, { ppid }] of all) if (ppid === pid) wanted.push(child);
    }
    return tree;
}

// The CPU seconds the tree used between two readings. A process that started
// in between counts from nothing; one that ended in between is left out.
export function cpuSecondsBetween(before, after) {
    let ticks = 0;
    for (const [pid, now] of after) ticks += now - (before.get(pid) ?? 0);
    return ticks / kTicksPerSecond;
}
