// The game over that the page shows: a game that caught a shot, then left
// to its game over, brings back the title with the card over it (the
// game's end, score and level in white in the game's own lettering) and
// "new best !" in yellow under them, since the page kept no best before it;
// Space starts play and the card goes; the next game, lost without a key,
// shows its card, and "new best !" only where the best shown under the
// canvas rose in it; the best game watched to its end holds its card over
// its last picture of play (no title) until Space or a click, each of
// which brings the title with the card and starts no play. The frames run as fast as the browser's timers go
// once the game is left to its game over (a stand-in for the page's 50 ms
// frame timer, put in before its scripts). About 29 s a browser.
import { playUntilBest, bestLine } from './lib/best_play.mjs';
import { launchBrowser } from './lib/browsers.mjs';
import { canvasArea, canvasBox, gamePoint, titleBrightness } from './lib/canvas_picture.mjs';
import { afterFrames, openGame, pageState, titleAfterInput, uncaughtErrors } from './lib/game_page.mjs';
import { waitFor } from './lib/helpers.mjs';
import { fastFrames } from './lib/pace_stand_in.mjs';
import { afterWatching, clickOn } from './lib/replay_page.mjs';
import { check, info } from './lib/report.mjs';
import { runTest } from './lib/run_test.mjs';
import { serveFolder } from './lib/static_server.mjs';

// Where the card stands in the picture's own 800 x 600 pixels
// (src/view/game_over_card.cpp): "game over", the score and the level from
// y 155, 25 pixels apart, then "new best !" at 230; each centred.
const kCardBox = { x: 240, y: 153, w: 320, h: 74 };
const kNewBestBox = { x: 290, y: 228, w: 220, h: 24 };

// Pixels of a box of the picture: white (every channel above 250, which
// the lane highlight never is off the rim) and yellow.
async function colours(page, box) {
    const { width, height, data } = await canvasArea(page, box);
    let white = 0;
    let yellow = 0;
    for (let p = 0; p < width * height; ++p) {
        const [r, g, b] = [data[p * 4], data[p * 4 + 1], data[p * 4 + 2]];
        if (r > 250 && g > 250 && b > 250) white += 1;
        if (r > 180 && g > 180 && b < 90) yellow += 1;
    }
    return { white, yellow };
}

// The card as the canvas shows it: white lines in its box, yellow in the
// line of a new best.
async function card(page) {
    const lines = await colours(page, kCardBox);
    const best = await colours(page, kNewBestBox);
    return { white: lines.white, newBest: best.yellow };
}
const describeCard = (seen) => `${seen.white} white pixels, ${seen.newBest} yellow where a new best stands`;

// Leaves the game to its game over at the browser's pace, and returns once
// the title is back.
async function lose(page, when) {
    await page.evaluate(() => { window.__fastFrames.on = true; });
    const started = Date.now();
    await waitFor(`${when}: the title after the game over`, async () => (await titleBrightness(page, 1)) > 30,
                  120000, 100);
    await page.evaluate(() => { window.__fastFrames.on = false; });
    info(`${when}: lost ${((Date.now() - started) / 1000).toFixed(1)} s after the frames went fast`);
    await afterFrames(page, 3);
}

// The ways a player leaves a replay's end, a key's and a press's (Escape
// takes Space's way in the game): each to the title, none into play. Each
// watches the replay again, some 6 s.
const kLeavingTheEnd = [
    { name: 'Space', go: (page) => page.keyboard.press(' ') },
    { name: 'a click on the picture', go: async (page) => {
        const centre = gamePoint(await canvasBox(page), 400, 300);
        await page.mouse.click(centre.x, centre.y);
    } },
];

// The best game (of `best` points) watched to its end: its card over the
// last picture of play, held while the title's frames run unseen, until
// the player leaves it, which brings the title with the card and no play.
async function watchedToItsEnd(page, best, leave) {
    await clickOn(page, '#watch');
    await waitFor('the replay to be watched', async () => (await pageState(page)) === 'watching', 60000);
    await page.evaluate(() => { window.__fastFrames.on = true; });
    const watched = await afterWatching(page, 3000);
    await page.evaluate(() => { window.__fastFrames.on = false; });
    await afterFrames(page, 3);
    const atEnd = { card: await card(page), name: await titleBrightness(page) };
    await afterFrames(page, 20);
    const held = { card: await card(page), name: await titleBrightness(page) };
    const label = await page.$eval('#game', (canvas) => canvas.getAttribute('aria-label') ?? '');
    const describeEnd = (seen) => `${describeCard(seen.card)}, the title's name ${seen.name} at its brightest`;
    check(`the best game watched to its end (${watched.note.text}): its card over the last picture of play, ` +
          `no title (${describeEnd(atEnd)}), and so 20 frames later (${describeEnd(held)}); the canvas named ` +
          `"${label}"`,
          watched.ended?.score === best && atEnd.card.white > 200 && atEnd.name < 10 &&
          held.card.white > 200 && held.name < 10 && label.includes(`a replay's end, ${best} points`));
    await leave.go(page);
    const name = await waitFor('the title after the replay\'s end', async () => {
        const brightness = await titleBrightness(page, 1);
        return brightness > 30 ? brightness : null;
    }, 60000, 100);
    const afterReplay = await card(page);
    // Left, and no play started: the title stays.
    await afterFrames(page, 10);
    const stays = await titleBrightness(page);
    const state = await pageState(page);
    check(`${leave.name} at the replay's end: the title (its name ${name} at its brightest, ${stays} 10 frames ` +
          `later, the page ${state}) with the card (${describeCard(afterReplay)})`,
          afterReplay.white > 200 && stays > 30 && state === 'running');
}

await runTest(async (options) => {
    const server = await serveFolder(options.www);
    const browser = await launchBrowser(options.browser);
    try {
        const { page, record } = await openGame(browser.browser, server.url, { before: [fastFrames] });
        const before = await card(page);
        check(`the first title shows no card (${describeCard(before)})`, before.white < 20 && before.newBest === 0);

        await page.keyboard.press(' ');
        await titleAfterInput(page);
        const { line } = await playUntilBest(page);
        info(`a shot caught: ${line.text}`);
        await lose(page, 'the first game');
        const first = await card(page);
        check(`after the first game's game over the card is on the title, with "new best !" (${describeCard(first)})`,
              first.white > 200 && first.newBest > 40);

        await page.keyboard.press(' ');
        const gone = await titleAfterInput(page);
        const playing = await card(page);
        check(`Space: play starts (title's brightest grey ${gone}) and the card is gone (${describeCard(playing)})`,
              gone < 10 && playing.white < 20 && playing.newBest === 0);

        const bestBefore = (await bestLine(page)).best;
        await lose(page, 'the second game');
        const bestAfter = (await bestLine(page)).best;
        const second = await card(page);
        const rose = bestAfter > bestBefore;
        check(`after the second game's game over the card is on the title, "new best !" ${rose ? 'with' : 'without'} ` +
              `it as the best went from ${bestBefore} to ${bestAfter} (${describeCard(second)})`,
              second.white > 200 && (rose ? second.newBest > 40 : second.newBest === 0));

        for (const leave of kLeavingTheEnd) await watchedToItsEnd(page, bestAfter, leave);

        const errors = await uncaughtErrors(page, record);
        check(`no uncaught error (${errors.length}: ${errors.join(' | ')})`, errors.length === 0);
    } finally {
        await browser.close();
        await server.close();
    }
});
