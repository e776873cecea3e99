// Escape ends the game in the browser, where there is no process to end:
// nothing is drawn or run afterwards, the audio context is closed and the
// page says so; then Space, or a click, starts a new game as a fresh launch
// would: the title, the music again, and play.
import { launchBrowser } from './lib/browsers.mjs';
import { canvasBox, canvasPicture, gamePoint, pictureDifference, titleBrightness } from './lib/canvas_picture.mjs';
import {
    musicAfter, musicAfterFirstGesture, openGame, pageState, probeCounts, round, timeouts, titleAfterInput, uncaughtErrors,
    waitForState,
} from './lib/game_page.mjs';
import { sleep } from './lib/helpers.mjs';
import { check, info } from './lib/report.mjs';
import { runTest } from './lib/run_test.mjs';
import { serveFolder } from './lib/static_server.mjs';

const kMusicRms = 0.02;

const kRestarts = [
    { name: 'Space', restart: (page) => page.keyboard.press(' ') },
    { name: 'a click', restart: async (page) => {
        const centre = gamePoint(await canvasBox(page), 400, 300);
        await page.mouse.click(centre.x, centre.y);
    } },
];

const callbackTotal = ({ timeout, interval, frame }) => timeout + interval + frame;

// The music after a gesture at the page's `from`th frame; after the page's
// first, which starts its decoding, a moment longer (lib/game_page.mjs).
async function musicHeard(page, when, from, { firstGesture = false } = {}) {
    const loud = (sound) => sound.rms > kMusicRms;
    const heard = firstGesture ? await musicAfterFirstGesture(page, from, loud) : await musicAfter(page, from);
    check(`${when}: the music is heard (RMS ${round(heard.rms)}, contexts ${heard.states.join('/')}; ` +
          `from frame ${heard.fromFrame})`, loud(heard));
}

// The page's last frame may reach the screen a moment after it has ended
// (Firefox shows a canvas at the compositor's next pass, later on a busy
// machine): the screen counts as settled once two pictures 200 ms apart
// agree. A page that goes on drawing never settles, and its next second
// differs all the same.
async function settledPicture(page) {
    let last = await canvasPicture(page);
    for (let tries = 0; tries < 25; ++tries) {
        await sleep(200);
        const next = await canvasPicture(page);
        if (pictureDifference(last, next).differing === 0) return next;
        last = next;
    }
    return last;
}

async function endsWithEscape(page, round_) {
    await page.keyboard.press('Escape');
    await waitForState(page, 'ended').catch(() => {});
    const before = await probeCounts(page);
    const first = await settledPicture(page);
    await sleep(1000);
    const second = await canvasPicture(page);
    const after = await probeCounts(page);
    const changed = pictureDifference(first, second);
    check(`${round_}: no frame drawn in the second after Escape (${changed.differing} of ${first.width * first.height} pixels changed)`,
          changed.differing === 0);
    const ran = {
        timeout: after.callbacks.timeout - before.callbacks.timeout,
        interval: after.callbacks.interval - before.callbacks.interval,
        frame: after.callbacks.frame - before.callbacks.frame,
    };
    check(`${round_}: no timer or animation-frame callback in that second (${ran.timeout} timeouts, ${ran.interval} intervals, ${ran.frame} frames; ${callbackTotal(before.callbacks)} before Escape)`,
          callbackTotal(ran) === 0 && callbackTotal(before.callbacks) > 0);
    check(`${round_}: every audio context is closed (${after.contextStates.join('/') || 'none made'})`,
          after.contextStates.length > 0 && after.contextStates.every((state) => state === 'closed'));
    const message = await page.$eval('#message', (element) => ({
        text: element.textContent.trim(),
        visible: element.checkVisibility?.() ?? true,
    }));
    check(`${round_}: #message shows the end ("${message.text}", visible: ${message.visible})`,
          message.visible && message.text.includes('The game has ended') &&
          message.text.includes('Space or a click starts a new one'));
    const state = await pageState(page);
    check(`${round_}: the page's state is "ended" (got "${state}")`, state === 'ended');
}

async function startsAfresh(page, { name, restart }) {
    const ended = await timeouts(page);
    await restart(page);
    await waitForState(page, 'running');
    const message = await page.$eval('#message', (element) => ({
        text: element.textContent.trim(),
        visible: element.checkVisibility?.() ?? true,
    }));
    check(`${name} after the end: running again, #message hidden ("${message.text}", visible: ${message.visible})`,
          !message.visible);
    const title = await titleBrightness(page);
    check(`${name} after the end: the title shows, as at a fresh launch (brightest grey ${title})`, title > 30);
    await musicHeard(page, `${name} after the end`, ended);
    await page.keyboard.press(' ');
    const gone = await titleAfterInput(page);
    check(`${name} after the end, then Space: play starts (title's brightest grey ${gone})`, gone < 10);
}

await runTest(async (options) => {
    const server = await serveFolder(options.www);
    const browser = await launchBrowser(options.browser);
    try {
        const { page, record } = await openGame(browser.browser, server.url);
        const loaded = await timeouts(page);
        await page.keyboard.press(' ');
        await musicHeard(page, 'first game', loaded, { firstGesture: true });
        for (const [index, restart] of kRestarts.entries()) {
            await endsWithEscape(page, `ending ${index + 1}`);
            await startsAfresh(page, restart);
        }
        const errors = await uncaughtErrors(page, record);
        check(`no uncaught error through two endings (${errors.length}: ${errors.join(' | ')})`, errors.length === 0);
        info(`requests answered: ${server.requests.join(' ')}`);
    } finally {
        await browser.close();
        await server.close();
    }
});
