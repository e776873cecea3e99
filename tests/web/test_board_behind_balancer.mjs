// The page's own game on its board behind a load balancer: two zelmur-scores
// on one PostgreSQL database (a throw-away cluster, postgres_cluster.sh), a
// balancer (lib/board_balancer.mjs) that sends board reads to one and
// everything else to the other, and reads the board reads' server's board
// itself just before it passes a submission on, as another player's page
// would. The board holds two games of a scripted player, one far better
// than a game of a caught shot or two and one of a single catch. Chromium
// plays a game that scores, submits it, and is told its rank; the page's
// board shows the game at that rank, the other games in their places, once,
// marked as the player's: as soon as the page has taken in the board read
// that the other server answered after the 201 (which, read a moment before
// the game was ranked, lacks it), and again once the page has read the board
// a second time, after the servers' boards have been read again.
//   postgres_cluster.sh node test_board_behind_balancer.mjs --browser chromium --www FOLDER
//       --scores ZELMUR-SCORES --replays ZELMUR_MAKE_RANKED_REPLAY
import { cpSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { databaseKinds } from '../scores/lib/databases.mjs';
import { playAndSubmit } from '../scores/lib/games.mjs';
import { ReplayMaker } from '../scores/lib/replay_maker.mjs';
import { startServer } from '../scores/lib/server.mjs';
import { startBalancer } from './lib/board_balancer.mjs';
import { boardsRecorded, boardWhen, playToGameOver, recordBoards, typeKeys } from './lib/board_page.mjs';
import { launchBrowser } from './lib/browsers.mjs';
import { openGame } from './lib/game_page.mjs';
import { scratch, waitFor } from './lib/helpers.mjs';
import { checkNoErrors } from './lib/paused_game.mjs';
import { clickOn } from './lib/replay_page.mjs';
import { check, info } from './lib/report.mjs';
import { runTest } from './lib/run_test.mjs';

const kSkipped = 77;
// Each server reads its board from the database at most this often
// (BoardCache in src/platform/scores).
const kServerRefreshMs = 1000;
// The longest the page may take to read its board again after the 201: its
// own wait is a few seconds; only a page that never reads it again, until a
// title a minute later, takes this long.
const kRereadWithinMs = 30000;
// The scripted player's games are made at once, far faster than the game's
// pace: the servers take them all the same.
const kServerOptions = ['--fastest-pace', '2000'];

// The scripted player's games, each from an address of its own (the servers
// hand one address a seed every 2 seconds): {name, score} of each.
async function boardOfOthers(server, replays) {
    const games = [];
    for (const [name, frames, from] of [['ann', '2000', '127.0.0.2'], ['bob', '0', '127.0.0.3']]) {
        const maker = new ReplayMaker(replays, ['--frames', frames]);
        const { answer } = await playAndSubmit(server, maker, name, { from });
        maker.close();
        if (answer.status !== 201) throw new Error(`${name}'s game was refused: ${answer.status} ${answer.text}`);
        games.push({ name, score: answer.json.score });
    }
    return games;
}

// The board as every server has it now, from the one that ranked the game
// (which reads its database again after each game it ranks).
async function boardNow(server) {
    const answer = await fetch(`${server.base}/api/board?limit=10`);
    return (await answer.json()).games.map(({ rank, name, score, level, id }) => ({ rank, name, score, level, id }));
}

const describeBoard = (lines) => lines.map(({ rank, name, score }) => `${rank} ${name} ${score}`).join(', ') || 'empty';
const sameLines = (shown, wanted) => shown.length === wanted.length && shown.every((line, i) =>
    ['rank', 'name', 'score', 'level', 'id'].every((field) => line[field] === wanted[i][field]));

// The board the page showed once it had taken in `exchange`'s answer: the
// first recorded as the answer went out or after.
function boardAfter(boards, exchange) {
    return boards.find((board) => board.at >= exchange.sending) ?? null;
}

async function balancedBoard(browser, options, database) {
    const folder = join(scratch, 'www');
    cpSync(options.www, folder, { recursive: true });
    const ranking = await startServer(options.scores, database, ['--www', folder, ...kServerOptions]);
    const reading = await startServer(options.scores, database, kServerOptions);
    const balancer = await startBalancer({ boards: reading, rest: ranking });
    try {
        const others = await boardOfOthers(ranking, options.replays);
        info(`the others' games: ${others.map(({ name, score }) => `${name} ${score}`).join(', ')}`);

        const { page, record } = await openGame(browser, balancer.url);
        const first = await boardWhen(page, 'the board over a ranked title', (board) => board.shown && board.ranked &&
                                      board.lines.length === others.length);
        check(`through the balancer the page shows the others' board (${JSON.stringify(first.lines)}) over a ` +
              `title that counts for it`, first.lines.length === others.length);

        const score = await playToGameOver(page);
        await recordBoards(page);
        await clickOn(page, '#board-name');
        await page.keyboard.down('Control');
        await page.keyboard.press('a');
        await page.keyboard.up('Control');
        await typeKeys(page, 'me');
        await page.keyboard.press('Enter');
        const ranked = await boardWhen(page, 'the rank on the note', (board) => /^ranked /.test(board.note));
        const exchanges = balancer.exchanges;
        const given = exchanges.find((exchange) => exchange.server === 'rest' && exchange.status === 201 &&
                                     /^\/api\/games\/[0-9a-f]{32}\/replay$/.test(exchange.path));
        const { id, rank } = given?.json ?? {};
        check(`submitted through the balancer: its 201 from the ranking server gives rank ${rank} for ${score} points, ` +
              `the page says "${ranked.note}"`, given !== undefined && ranked.note === `ranked ${rank}`);
        if (!given) return;

        // The board read that the page makes after the 201, answered by the
        // other server, whose board was read just before the game was ranked.
        const next = await waitFor('the page\'s board read after the 201', () => exchanges.find((exchange) =>
            !exchange.own && exchange.server === 'boards' && exchange.began >= given.sending), kRereadWithinMs);
        const lacked = !next.json?.games?.some((game) => game.id === id);
        const own = exchanges.filter((exchange) => exchange.own).at(-1);
        info(`the reading server's board read ${next.began - own.began} ms after its own board read, ` +
             `${next.began - given.sending} ms after the 201: ${describeBoard(next.json?.games ?? [])}`);
        if (!lacked) {
            info('that server had read its board again since the game was ranked: the page had nothing to add this time');
        }
        const wanted = await boardNow(ranking);
        const taken = await waitFor('the page to take in that board read', async () =>
            boardAfter(await boardsRecorded(page), next), kRereadWithinMs);
        const mine = (lines) => lines.filter((line) => line.id === id);
        check(`once the page has taken in that board read (${lacked ? 'without' : 'with'} the game), it shows ` +
              `${describeBoard(taken.lines)} (${describeBoard(wanted)} wanted: the game at rank ${rank}, once, marked ` +
              `the player's)`, sameLines(taken.lines, wanted) && mine(taken.lines).length === 1 &&
              mine(taken.lines)[0].rank === rank && mine(taken.lines)[0].mine);

        // The page reads the board again once the servers' boards are newer
        // than the game: the other server's board then holds it.
        const again = await waitFor('the page to read the board again', () => exchanges.find((exchange) =>
            !exchange.own && exchange.server === 'boards' && exchange.began > next.began), kRereadWithinMs)
            .catch(() => null);
        const after = again && await waitFor('the page to take in the board read again', async () =>
            boardAfter(await boardsRecorded(page), again), kRereadWithinMs);
        const held = again?.json?.games?.some((game) => game.id === id) ?? false;
        check(again ? `the page reads the board again ${again.began - given.sending} ms after the 201 (more than the ` +
                      `servers' ${kServerRefreshMs} ms), the reading server's board ${held ? 'with' : 'without'} ` +
                      `the game; the page shows ${describeBoard(after.lines)}`
                    : `the page reads the board again within ${kRereadWithinMs / 1000} s of the 201 (no read came)`,
              again !== null && again.began - given.sending > kServerRefreshMs && held &&
              sameLines(after.lines, wanted) && mine(after.lines)[0]?.mine === true);

        // Every board the page showed from the 201 on holds the game at its rank, once.
        const boards = (await boardsRecorded(page)).filter((board) => board.at >= given.sending);
        const wrong = boards.filter((board) => mine(board.lines).length !== 1 || mine(board.lines)[0].rank !== rank);
        check(`every board the page showed after the 201 (${boards.length}) holds the game at rank ${rank}, once ` +
              `(${wrong.map((board) => describeBoard(board.lines)).join(' | ') || 'none otherwise'})`,
              boards.length >= 2 && wrong.length === 0);
        await checkNoErrors(page, record, 'behind the balancer');
        await page.close();
    } finally {
        await balancer.close();
        await reading.stop();
        await ranking.stop();
    }
}

// --replays is this file's own: it is taken off before the browser tests'
// command line is read.
function takeReplaysOption() {
    const at = process.argv.indexOf('--replays');
    if (at < 0) return '';
    const [, program] = process.argv.splice(at, 2);
    return program ? resolve(program) : '';
}

const replays = takeReplaysOption();
if (!process.argv.includes('--scores')) {
    console.log('SKIP: this build has no zelmur-scores (configure with -DZELMUR_SCORES=ON to test the board)');
    process.exit(kSkipped);
}

await runTest(async (options) => {
    if (!replays) throw new Error('--replays PROGRAM is needed: zelmur_make_ranked_replay, for the others\' games');
    const postgres = databaseKinds().find((kind) => kind.name === 'postgresql');
    if (!postgres) throw new Error('no PostgreSQL: run this test under tests/scores/postgres_cluster.sh');
    const browser = await launchBrowser(options.browser);
    try {
        const started = Date.now();
        await balancedBoard(browser.browser, { ...options, replays }, postgres.fresh('balanced'));
        info(`the board behind the balancer in ${((Date.now() - started) / 1000).toFixed(1)} s`);
    } finally {
        await browser.close();
    }
});
