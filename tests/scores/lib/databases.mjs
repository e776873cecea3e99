// The databases each test runs on: an SQLite file in the test's scratch
// folder, and PostgreSQL where postgres_cluster.sh runs the test beside a
// throw-away cluster (ZELMUR_TEST_POSTGRES). Each case gets a database of
// its own, so that what one case stores is not on another's board.
import { execFileSync } from 'node:child_process';
import { existsSync, readdirSync } from 'node:fs';
import { join } from 'node:path';
import { scratch } from '../../web/lib/helpers.mjs';

let made = 0;

function psqlProgram() {
    const versions = existsSync('/usr/lib/postgresql') ? readdirSync('/usr/lib/postgresql').sort() : [];
    for (const version of versions.reverse()) {
        const program = join('/usr/lib/postgresql', version, 'bin', 'psql');
        if (existsSync(program)) return program;
    }
    return 'psql';
}

// A connection string of the same cluster, naming another database.
export function withDatabase(url, name) {
    return url.replace(/^(postgres(?:ql)?:\/\/[^/?]*\/)[^?]*/, `$1${name}`);
}

export function databaseKinds() {
    const kinds = [{
        name: 'sqlite',
        fresh: (label) => join(scratch, `${label}-${++made}.sqlite`),
    }];
    const cluster = process.env.ZELMUR_TEST_POSTGRES;
    if (cluster) {
        kinds.push({
            name: 'postgresql',
            fresh: (label) => {
                const name = `${label.replace(/[^a-z0-9]/g, '_')}_${++made}`;
                execFileSync(psqlProgram(), ['-X', '-q', '-v', 'ON_ERROR_STOP=1', '-d', cluster,
                    '-c', `CREATE DATABASE ${name}`], { stdio: ['ignore', 'ignore', 'inherit'] });
                return withDatabase(cluster, name);
            },
            control: process.env.ZELMUR_TEST_POSTGRES_CTL,
        });
    }
    return kinds;
}
