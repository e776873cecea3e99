// The frame of every test of the scores server: reads the command line, runs
// each case on each database, stops the servers a case started when it
// ends, and closes with the "N passed, N failed" line. A case that throws
// counts as one failure with its reason, and the next case runs.
//
// Command line: --server PROGRAM (zelmur-scores) --replays PROGRAM
// (zelmur_make_ranked_replay)
import { parseArgs } from 'node:util';
import { resolve } from 'node:path';
import { fail, finish, info, reportFor } from '../../web/lib/report.mjs';
import { stopHelpers } from '../../web/lib/helpers.mjs';
import { databaseKinds } from './databases.mjs';
import { makers } from './replay_maker.mjs';
import { startServer } from './server.mjs';

export function scoresOptions() {
    const { values } = parseArgs({ options: { server: { type: 'string' }, replays: { type: 'string' } } });
    if (!values.server || !values.replays) {
        console.error('usage: node TEST.mjs --server ZELMUR-SCORES --replays ZELMUR_MAKE_RANKED_REPLAY');
        process.exit(2);
    }
    return { server: resolve(values.server), replays: resolve(values.replays) };
}

// runScoresTest(cases): each case is { name, run(context) }, where context
// has `db` (the database's kind: name, fresh(label)), `program`, `serve(args,
// database)` (a server on the case's database unless told another; stopped
// after the case) and `maker(args)` (a ReplayMaker for that kind of game).
export async function runScoresTest(cases) {
    const options = scoresOptions();
    const maker = makers(options.replays);
    const started = Date.now();
    const kinds = databaseKinds();
    if (kinds.length === 1) info('ZELMUR_TEST_POSTGRES is not set: on SQLite alone');
    for (const db of kinds) {
        reportFor(db.name);
        for (const testCase of cases) {
            const servers = [];
            const caseStarted = Date.now();
            let database = null;
            const context = {
                db,
                program: options.server,
                maker,
                get database() {
                    database ??= db.fresh(testCase.label ?? 'board');
                    return database;
                },
                serve: async (args = [], on = undefined) => {
                    const server = await startServer(options.server, on ?? context.database, args);
                    servers.push(server);
                    return server;
                },
            };
            try {
                await testCase.run(context);
            } catch (error) {
                fail(`${testCase.name}: stopped early: ${error?.stack ?? error}`);
            }
            for (const server of servers.reverse()) await server.stop();
            info(`${testCase.name}: ${((Date.now() - caseStarted) / 1000).toFixed(1)} s`);
        }
    }
    await stopHelpers();
    info(`${((Date.now() - started) / 1000).toFixed(1)} s in all`);
    process.exit(finish());
}
