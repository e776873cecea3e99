// The scores server killed under load, on SQLite and on PostgreSQL: eight
// clients submit games as fast as they are answered, the server is killed
// with SIGKILL once some have been ranked, and started again on the same
// database, three times over. Every game answered 201 must be on the board
// with its score and its replay; every game on the board must be one that
// was answered 201 or one whose submission the kill left without an answer
// (the server may have committed it just before it died): those are
// counted apart, as "unanswered". A server started on the database after
// the last kill ranks a new game.
//   node test_crash.mjs --server ZELMUR-SCORES --replays ZELMUR_MAKE_RANKED_REPLAY
import { check, info } from '../web/lib/report.mjs';
import { askSeed, board, submit } from './lib/games.mjs';
import { request } from './lib/http.mjs';
import { replayFields } from './lib/replay_fields.mjs';
import { runScoresTest } from './lib/run_scores_test.mjs';

const kClients = 8;
const kRounds = 3;
// Ranked games a round waits for before the kill: the board's whole (100
// games at most in one read) must hold every round's games.
const kRankedBeforeKill = 20;
const kRelaxed = ['--fastest-pace', '1000000', '--seed-every', '0', '--submit-burst', '1000000',
                  '--submit-every', '0', '--replay-queue', '64'];

// One client: seeds, games and submissions, one after the other, until the
// server dies under it. Each submission is recorded in `sent` as it goes.
async function client(server, maker, name, sent, round) {
    for (;;) {
        let game;
        try {
            game = await askSeed(server);
        } catch {
            return;  // the server is gone
        }
        const replay = await maker.make(game.seed);
        const record = { id: game.id, round, replay, score: replayFields(replay).score, state: 'sent' };
        sent.push(record);
        try {
            const answer = await submit(server, game.id, { name, replay });
            record.state = 'answered';
            record.status = answer.status;
            record.answer = answer.json;
        } catch (error) {
            // A connection refused never reached the server: that game
            // cannot be on the board.
            record.state = error.code === 'ECONNREFUSED' ? 'not delivered' : 'unanswered';
            return;
        }
        if (server.child.exitCode !== null || server.child.signalCode !== null) return;
    }
}

async function killedUnderLoad({ serve, maker }) {
    const sent = [];
    const makers = Array.from({ length: kClients }, (_, k) => maker(['--frames', String(40 * k)]));
    for (let round = 1; round <= kRounds; ++round) {
        const server = await serve(kRelaxed);
        let killedAt = null;
        // The kill comes as soon as the round's ranked games reach the mark,
        // while the other clients' submissions are in flight.
        const watch = setInterval(() => {
            const ranked = sent.filter((r) => r.round === round && r.status === 201).length;
            if (ranked >= kRankedBeforeKill && killedAt === null) {
                killedAt = ranked;
                server.child.kill('SIGKILL');
            }
        }, 1);
        await Promise.all(makers.map((m, k) => client(server, m, `client ${k}`, sent, round)));
        clearInterval(watch);
        await server.exited;
        const mine = sent.filter((r) => r.round === round);
        const answered = mine.filter((r) => r.state === 'answered');
        info(`round ${round}: killed after ${killedAt} games answered 201; ${mine.length} submitted, ` +
             `${answered.filter((r) => r.status === 201).length} answered 201, ` +
             `${answered.filter((r) => r.status !== 201).length} answered otherwise, ` +
             `${mine.filter((r) => r.state === 'unanswered').length} unanswered, ` +
             `${mine.filter((r) => r.state === 'not delivered').length} not delivered`);

        // Started again on the same database: what it holds.
        const again = await serve(kRelaxed);
        const games = await board(again, 100);
        const onBoard = new Map(games.map((g) => [g.id, g]));
        const ranked = sent.filter((r) => r.status === 201);
        const unanswered = sent.filter((r) => r.state === 'unanswered');
        const missing = ranked.filter((r) => onBoard.get(r.id)?.score !== r.score || r.answer.score !== r.score);
        const known = new Set([...ranked, ...unanswered].map((r) => r.id));
        const strangers = games.filter((g) => !known.has(g.id));
        const keptUnanswered = unanswered.filter((r) => onBoard.has(r.id)).length;
        check(`after kill ${round}: the server starts again on the database, and its board holds ${games.length} ` +
              `games: every one of the ${ranked.length} answered 201 with its score (${missing.length} missing), ` +
              `${keptUnanswered} of the ${unanswered.length} unanswered, and no other (${strangers.length})`,
              missing.length === 0 && strangers.length === 0 && games.length === ranked.length + keptUnanswered &&
              games.length < 100);
        const replays = await Promise.all(ranked.map((r) => request(again, 'GET', `/api/games/${r.id}/replay`)));
        const wrong = replays.filter((answer, i) => answer.status !== 200 ||
            !Buffer.from(answer.json.replay, 'base64url').equals(Buffer.from(ranked[i].replay)));
        check(`after kill ${round}: each game answered 201 gives its replay back (${wrong.length} do not)`,
              wrong.length === 0);
        await again.stop();
    }

    const last = await serve(kRelaxed);
    const { id, seed } = await askSeed(last);
    const replay = await makers[3].make(seed);
    const answer = await submit(last, id, { name: 'after', replay });
    const games = await board(last, 100);
    const position = games.findIndex((g) => g.id === id) + 1;
    check(`after the last kill a new game is ranked (${answer.status}), at the rank it was given (${answer.json?.rank}, ` +
          `on the board ${position})`, answer.status === 201 && answer.json.rank === position);
}

await runScoresTest([{ name: 'killed under load', label: 'crash', run: killedUnderLoad }]);
