// The board of best games as the page shows it, read from its document: what
// is shown, the boards it has shown one after the other, and a game played
// to the game over that the board offers to rank.
import { bestLine, describeLine, playUntilBest } from './best_play.mjs';
import { titleAfterInput } from './game_page.mjs';
import { waitFor } from './helpers.mjs';
import { check } from './report.mjs';

// An idle game ends some 750 frames into play (every seed tried: 703 to
// 748); one caught shot adds a few more. A bound on the wait, counted as
// every wait for frames is (10 s, and ten times 50 ms a frame).
const kFramesToGameOver = 1000;

// The board as the page shows it: {shown, ranked, empty, offer (the score
// offered, or null), field, note, lines (each [rank, name, score, level]),
// ids}.
export async function boardShown(page) {
    return page.evaluate(() => {
        const element = (id) => document.getElementById(id);
        const visible = (shown) => !shown.hidden && (shown.checkVisibility?.() ?? true);
        const buttons = [...element('board-games').querySelectorAll('button')];
        return {
            shown: visible(element('board')),
            ranked: visible(element('board-ranked')),
            empty: visible(element('board-empty')),
            offer: visible(element('board-offer')) ? Number(element('board-score').textContent) : null,
            field: element('board-name').value,
            note: visible(element('board-note')) ? element('board-note').textContent : '',
            lines: buttons.map((button) => [...button.children].map((cell) => cell.textContent)),
            ids: buttons.map((button) => button.dataset.id),
        };
    });
}

// Polls the board until `wanted(board)` holds: that board.
export const boardWhen = (page, what, wanted, ms = 20000) =>
    waitFor(what, async () => {
        const board = await boardShown(page);
        return wanted(board) ? board : null;
    }, ms, 100);

// From now on, every board the page puts in its list of games, kept in the
// page as it is put there: {at (Date.now(), the clock node's Date.now()
// reads too), lines: [{rank, name, score, level, id, mine}]}. A
// MutationObserver's callback runs in the very task that changed the list,
// so `at` is when the page took in the answer it shows.
export async function recordBoards(page) {
    await page.evaluate(() => {
        const list = document.getElementById('board-games');
        const boards = [];
        window.__boardsShown = boards;
        new MutationObserver(() => {
            boards.push({
                at: Date.now(),
                lines: [...list.querySelectorAll('button')].map((button) => {
                    const [rank, name, score, level] = [...button.children].map((cell) => cell.textContent);
                    const mine = button.parentElement.classList.contains('board-mine');
                    return { rank: Number(rank), name, score: Number(score), level: Number(level), id: button.dataset.id, mine };
                }),
            });
        }).observe(list, { childList: true });
    });
}

// The boards recorded since recordBoards.
export const boardsRecorded = (page) => page.evaluate(() => window.__boardsShown ?? []);

// Each key of `text` pressed in turn, into the element that has the focus.
export async function typeKeys(page, text) {
    for (const key of text) await page.keyboard.press(key);
}

// Space, the arrows under a shot until one is caught, then nothing until the
// game over, where the board offers the game: its score. A game with no
// point is one the board refuses: the run stops there, before it is sent.
export async function playToGameOver(page) {
    await page.keyboard.press(' ');
    const title = await titleAfterInput(page);
    const inPlay = await boardShown(page);
    check(`Space starts play (the title's brightest grey ${title}) and the board goes (${inPlay.shown ? 'shown' : 'hidden'})`,
          title < 10 && !inPlay.shown);
    const { line, ms } = await playUntilBest(page);
    const started = Date.now();
    const over = await boardWhen(page, 'the game over', (board) => board.offer !== null, 10000 + 500 * kFramesToGameOver);
    const best = (await bestLine(page)).best;
    check(`a shot caught ${(ms / 1000).toFixed(1)} s into play shows ${describeLine(line)}; ` +
          `${((Date.now() - started) / 1000).toFixed(1)} s later the game over shows the board offering its ` +
          `${over.offer} points (best ${best} shown)`, line.shown && over.shown && over.offer === best);
    if (!(over.offer > 0)) throw new Error(`the game ended with ${over.offer} points: the board ranks no game without one`);
    return best;
}
