// Replays of real games for the seeds the server hands out, made by
// zelmur_make_ranked_replay: one process per kind of game, fed a seed a
// line, answering a base64url line for each, in order.
import { start } from '../../web/lib/helpers.mjs';

export class ReplayMaker {
    // args: the program's options (--player, --frames, --quit).
    constructor(program, args = []) {
        this.child = start(program, [...args, '-'], { stdio: ['pipe', 'pipe', 'pipe'] });
        this.waiting = [];
        this.failure = '';
        let partial = '';
        this.child.stdout.setEncoding('utf8');
        this.child.stdout.on('data', (chunk) => {
            partial += chunk;
            const lines = partial.split('\n');
            partial = lines.pop();
            for (const line of lines) this.waiting.shift().resolve(new Uint8Array(Buffer.from(line, 'base64url')));
        });
        this.child.stderr.setEncoding('utf8');
        this.child.stderr.on('data', (chunk) => { this.failure += chunk; });
        this.child.once('exit', (code) => {
            for (const { reject } of this.waiting.splice(0)) {
                reject(new Error(`zelmur_make_ranked_replay ${args.join(' ')} ended (${code}): ${this.failure}`));
            }
        });
    }

    // make(seed): the replay's bytes, a Uint8Array.
    make(seed) {
        return new Promise((resolve, reject) => {
            this.waiting.push({ resolve, reject });
            this.child.stdin.write(`${seed}\n`);
        });
    }

    close() {
        this.child.stdin.end();
    }
}

// makers(program): a maker for each kind of game asked for, made once.
export function makers(program) {
    const byKind = new Map();
    return (args = []) => {
        const key = args.join(' ');
        if (!byKind.has(key)) byKind.set(key, new ReplayMaker(program, args));
        return byKind.get(key);
    };
}
