// The board of best games in the page, with the real scores server
// (zelmur-scores on a scratch SQLite file, serving the page's folder): the
// page shows the board, empty, over a title that the board's seed ranks; a
// game played (Space, the arrows under a shot, then the game left to its
// game over) is offered for the board; a name with a character the board
// refuses is refused before anything is sent; the keys typed in the name
// field neither start play nor mute; the game submitted is ranked, shows on
// the board, and the desktop's checker verifies the replay the board holds
// with the score the page showed; a line of the board watched plays that
// replay to its end, as recorded. In Chromium the board also goes under the
// canvas of a 320 x 568 phone. The same page from a static host asks for the
// board once, then for nothing more through play, Escape and a new title, and shows none.
import { execFile } from 'node:child_process';
import { cpSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { launchBrowser } from './lib/browsers.mjs';
import { boardShown, boardWhen, playToGameOver, typeKeys } from './lib/board_page.mjs';
import { titleBrightness } from './lib/canvas_picture.mjs';
import { afterFrames, openGame, titleAfterInput, waitForState } from './lib/game_page.mjs';
import { kServerStartMs, scratch, start, waitFor } from './lib/helpers.mjs';
import { cutOff, describeCut, isCut } from './lib/layout_facts.mjs';
import { checkNoErrors } from './lib/paused_game.mjs';
import { afterWatching, clickOn, replayFrame, replayLabelPixels } from './lib/replay_page.mjs';
import { check, info } from './lib/report.mjs';
import { runTest } from './lib/run_test.mjs';
import { serveFolder, writePageScripts } from './lib/static_server.mjs';

const run = promisify(execFile);

const kSkipped = 77;

// zelmur-scores on a scratch SQLite file, serving `folder`: {url, log, stop}
// with `log` its lines of requests so far.
async function startScores(program, folder) {
    const child = start(program, ['--www', folder, '--port', '0', '--database', join(scratch, 'board.sqlite')]);
    const lines = [];
    let partial = '';
    child.stderr.setEncoding('utf8');
    child.stderr.on('data', (chunk) => {
        const complete = (partial + chunk).split('\n');
        partial = complete.pop();
        lines.push(...complete);
    });
    const serving = await waitFor('zelmur-scores to say where it serves', () => {
        if (child.exitCode !== null) throw new Error(`zelmur-scores ended (status ${child.exitCode}): ${lines.join(' ')}`);
        return lines.length > 0 && (/^zelmur-scores: serving (http:\/\/[^/]+\/)/.exec(lines[0]) ?? lines[0]);
    }, kServerStartMs);
    if (typeof serving === 'string') throw new Error(`zelmur-scores began with "${serving}"`);
    return { url: serving[1], log: () => lines.slice(1) };
}

// The checker's report on the replay that the board holds for `id`.
async function checkedByDesktop(checker, url, id) {
    const answer = await (await fetch(`${url}api/games/${id}/replay`)).json();
    const file = join(scratch, 'board.zlmr');
    writeFileSync(file, Buffer.from(answer.replay ?? '', 'base64url'));
    const { stdout } = await run(checker, [file]).catch((error) => ({ stdout: error.stdout ?? '{}' }));
    return JSON.parse(stdout);
}

// A name refused before it is sent, the keys of the field the field's own,
// then the game submitted: the board's line of it.
async function submitUnderName(page, scores, best) {
    const submissions = () => scores.log().filter((line) => / POST \/api\/games\/[0-9a-f]{32}\/replay /.test(line));
    await clickOn(page, '#board-name');
    await typeKeys(page, 'Zelmur_');
    await page.keyboard.press('Enter');
    const refused = await boardWhen(page, 'the word on the name', (board) => board.note !== '');
    check(`"Zelmur_" typed reads "${refused.field}", refused before sending: "${refused.note}" ` +
          `(${submissions().length} sent)`,
          refused.field === 'zelmur_' && refused.note.includes('“_”') && submissions().length === 0);

    await page.keyboard.press('Backspace');
    await typeKeys(page, ' 1!');
    await afterFrames(page, 3);
    const typed = await boardShown(page);
    const title = await titleBrightness(page);
    const sound = await page.$eval('#sound', (button) => button.textContent);
    check(`the keys typed in the field ("${typed.field}", Space and M among them) neither start play (the title's ` +
          `brightest grey ${title}) nor mute (the button says "${sound}")`,
          typed.field === 'zelmur 1!' && title > 30 && sound === 'Mute');

    await page.keyboard.press('Enter');
    const ranked = await boardWhen(page, 'the board to rank the game', (board) => /^ranked/.test(board.note) &&
                                   board.lines.length > 0);
    // The server writes a request's line once its answer is sent: the page
    // may have it, and the board after it, before the line is there.
    const accepted = new RegExp(` POST /api/games/${ranked.ids[0]}/replay 201 `);
    await waitFor('the server\'s line of the game submitted', () => scores.log().some((line) => accepted.test(line)),
                  20000).catch(() => {});
    const kept = await page.evaluate(() => localStorage.getItem('zelmur-name'));
    const [rank, name, score] = ranked.lines[0];
    check(`submitted: "${ranked.note}", the board shows ${JSON.stringify(ranked.lines)} (rank 1, "zelmur 1!", ` +
          `${best} wanted), the offer gone, ${submissions().length} sent, the name kept ("${kept}")`,
          ranked.note === 'ranked 1' && ranked.lines.length === 1 && rank === '1' && name === 'zelmur 1!' &&
          Number(score) === best && ranked.offer === null && submissions().length === 1 && kept === 'zelmur 1!');
    return ranked.ids[0];
}

// The board's line pressed: its replay plays, fast, to its end as recorded,
// then the title with the board again.
async function watchFromBoard(page, best, frames) {
    await clickOn(page, '#board-games button');
    await waitForState(page, 'watching');
    await afterFrames(page, 4);
    const label = await replayLabelPixels(page);
    await page.keyboard.press('f');
    const end = await afterWatching(page, frames / 4);
    const shown = await replayFrame(page);
    const board = await boardWhen(page, 'the board on the title again', (now) => now.shown);
    check(`the board's line watched: the word "replay" (${label.yellow} yellow pixels), to frame ${shown} of ` +
          `${frames}, "${end.note.text}" (${best} as recorded wanted), then the title with the board ` +
          `(${board.shown ? 'shown' : 'hidden'})`,
          label.yellow > 30 && shown === frames && end.ended?.score === best && end.ended.asRecorded &&
          end.state === 'running');
}

// Chromium on the smallest phone: the board, with its line, under the
// canvas and within the window's width, nothing cut.
async function fitsPhone(browser, url) {
    const viewport = { width: 320, height: 568, deviceScaleFactor: 2, isMobile: true, hasTouch: true };
    const { page } = await openGame(browser, url, { viewport });
    const board = await boardWhen(page, 'the board', (now) => now.shown && now.lines.length > 0);
    const fit = await page.evaluate(() => {
        const box = document.getElementById('board').getBoundingClientRect();
        const canvas = document.getElementById('game').getBoundingClientRect();
        const element = document.getElementById('board');
        return {
            under: box.top >= canvas.bottom - 0.5 && box.left >= -0.5 && box.right <= window.innerWidth + 0.5,
            box: `${Math.round(box.left)},${Math.round(box.top)} ${Math.round(box.width)} x ${Math.round(box.height)}`,
            canvasBottom: Math.round(canvas.bottom),
            clipped: element.scrollWidth > element.clientWidth + 1,
        };
    });
    const layout = await cutOff(page);
    check(`320 x 568: the board (${board.lines.length} line) lies under the canvas (its box ${fit.box}, the ` +
          `canvas's bottom at ${fit.canvasBottom}), nothing of it clipped across (${fit.clipped}), nothing cut off ` +
          `(${describeCut(layout)})`, fit.under && !fit.clipped && !isCut(layout));
    await page.close();
}

async function boardPlays(browser, options) {
    // The page's folder as the server serves it; in WebKit with the test's
    // scripts put in (lib/static_server.mjs writePageScripts).
    const folder = join(scratch, 'www');
    cpSync(options.www, folder, { recursive: true });
    const html = readFileSync(join(folder, 'index.html'));
    const scores = await startScores(options.scores, folder);
    const { page, record } = await openGame(browser, scores.url, { beforeLoad: () => writePageScripts(folder, html) });
    const first = await boardWhen(page, 'the board over a ranked title', (board) => board.shown && board.ranked);
    check(`the page served by zelmur-scores shows the board, empty (${first.empty}, ${first.lines.length} lines), ` +
          `over a title that counts for it`, first.empty && first.lines.length === 0);

    const best = await playToGameOver(page);
    const id = await submitUnderName(page, scores, best);
    const report = await checkedByDesktop(options.checker, scores.url, id);
    check(`zelmur-replay on the board's replay: ${JSON.stringify(report)} (verified, score ${best} wanted)`,
          report.verified === true && report.score === best);
    await watchFromBoard(page, best, report.frames ?? 0);
    await checkNoErrors(page, record, 'the board played');
    await page.close();
    if (options.browser === 'chromium') await fitsPhone(browser, scores.url);
}

// A static host: the board's one request meets its 404, and then nothing
// more is asked through play, Escape and the next title.
async function staticHostAsksOnce(browser, options) {
    const server = await serveFolder(options.www);
    try {
        const { page, record } = await openGame(browser, server.url);
        await page.keyboard.press(' ');
        const title = await titleAfterInput(page);
        await page.keyboard.press('Escape');
        await waitForState(page, 'ended');
        await page.keyboard.press(' ');
        await waitForState(page, 'running');
        await afterFrames(page, 10);
        const asked = server.requests.filter((name) => name.startsWith('api/'));
        const board = await boardShown(page);
        check(`from a static host: play (the title's brightest grey ${title}), Escape and a new title ask for ` +
              `nothing past the board's one request (${asked.join(', ')}), and no board shows (${board.shown})`,
              title < 10 && asked.length === 1 && asked[0] === 'api/board' && !board.shown);
        await checkNoErrors(page, record, 'from a static host');
        await page.close();
    } finally {
        await server.close();
    }
}

if (!process.argv.includes('--scores')) {
    console.log('SKIP: this build has no zelmur-scores (configure with -DZELMUR_SCORES=ON to test the board)');
    process.exit(kSkipped);
}

await runTest(async (options) => {
    if (!options.checker) throw new Error('--checker PROGRAM is needed: the desktop\'s zelmur-replay');
    const browser = await launchBrowser(options.browser);
    try {
        let started = Date.now();
        await boardPlays(browser.browser, options);
        info(`the board played in ${((Date.now() - started) / 1000).toFixed(1)} s`);
        started = Date.now();
        await staticHostAsksOnce(browser.browser, options);
        info(`the static host in ${((Date.now() - started) / 1000).toFixed(1)} s`);
    } finally {
        await browser.close();
    }
});
