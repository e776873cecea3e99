// What browsers do to a page that the player cannot see, or to its picture:
// another tab in front stops the frames and the sound, and coming back
// leaves the game paused until the player resumes; in Chromium, a page
// frozen and woken by the browser likewise; a lost WebGL context that comes
// back draws the game again within a second, and one that never comes back
// leaves the page's message.
import { launchBrowser } from './lib/browsers.mjs';
import { afterInput, listen, pageState, round } from './lib/game_page.mjs';
import { sleep, waitFor } from './lib/helpers.mjs';
import {
    checkNoErrors, checkPaused, checkPlaying, drawsNow, kMovingFrames, kMusicRms, kRedrawLimitFrames, kRedrawLimitTicks,
    sound, startPlaying, watch, watchDrawsAndWakeLocks,
} from './lib/paused_game.mjs';
import { check } from './lib/report.mjs';
import { runTest } from './lib/run_test.mjs';
import { serveFolder } from './lib/static_server.mjs';
import { heardVisibility, openGameKeepingTimers, untilHeard, untilTimersRun } from './lib/page_waits.mjs';

// behindAnotherTab(browser, page, what): another tab brought in front of the
// page, what the page does meanwhile checked (no frame, no sound), then the
// page brought back to the front.
async function behindAnotherTab(browser, page, what) {
    await heardVisibility(page);
    const other = await browser.newPage();
    await other.bringToFront();
    await untilHeard(page, 'hidden', `${what} behind another tab:`);
    const hidden = await watch(page, 2000, { pictures: false });
    check(`${what} behind another tab: no frame (${hidden.draws} draw calls, ${hidden.callbacks} timer callbacks in 2 s)`,
          hidden.draws === 0 && hidden.callbacks === 0);
    const heard = await sound(page);
    check(`${what} behind another tab: silent (contexts ${heard.states.join('/')})`, heard.silent);
    await other.close();
    await page.bringToFront();
    await untilHeard(page, 'visible', `${what} in sight again:`);
}

async function anotherTabInFront(browser, url) {
    const { page } = await startPlaying(browser, url);
    await behindAnotherTab(browser, page, 'play');
    await checkPaused(page, 'play back in front: still paused');
    await page.keyboard.press('p');
    await afterInput(page);
    await checkPlaying(page, 'then P');
    await page.close();
}

// On the title there is nothing to lose: its frames and music wait while the
// page is out of sight, and go on when it is back.
async function titleOutOfSight(browser, www) {
    const opened = await openGameKeepingTimers(browser, www);
    const { page } = opened;
    await watchDrawsAndWakeLocks(page);
    // A key that the game ignores lets the music start, and leaves the title.
    await page.keyboard.press('a');
    await titleMusicHeard(page);
    // Out of sight after the timers of the page's load have run: the title
    // stops its frames, not the page's one-off timers.
    await untilTimersRun(page);
    await behindAnotherTab(browser, page, 'the title');
    await checkPlaying(page, 'the title back in front: it goes on by itself');
    await opened.close();
}

// The longest the title's music may take to start after a gesture.
const kMusicMs = 30000;

// titleMusicHeard(page): waits for the title's music, which the page
// fetches and decodes after the gesture (seconds on a busy machine), so that
// the silence behind another tab is the music stopped; a page that never
// plays it goes on to the checks that say so.
async function titleMusicHeard(page) {
    await waitFor('the title\'s music', async () => (await listen(page, 300)).rms > kMusicRms, kMusicMs)
        .catch(() => {});
}

// Chromium's Page Lifecycle: the browser freezes a page in the background and
// wakes it later.
async function frozenAndWoken(browser, url) {
    const { page } = await startPlaying(browser, url);
    const session = await page.createCDPSession();
    await session.send('Page.setWebLifecycleState', { state: 'frozen' });
    // A second frozen, as a page left in the background is.
    await sleep(1000);
    await session.send('Page.setWebLifecycleState', { state: 'active' });
    // A frozen page is one out of sight; woken, it is still behind until
    // the player brings it to the front.
    const woken = await watch(page, 1000, { pictures: false });
    check(`frozen, then woken out of sight: no frame (${woken.draws} draw calls, ${woken.callbacks} timer callbacks in 1 s)`,
          woken.draws === 0 && woken.callbacks === 0);
    // Headless Chromium shows it again when it comes back from another tab.
    await heardVisibility(page);
    const other = await browser.newPage();
    await other.bringToFront();
    await other.close();
    await page.bringToFront();
    await untilHeard(page, 'visible', 'the game\'s page in sight again:');
    await checkPaused(page, 'frozen, woken and in front');
    await page.keyboard.press('p');
    await afterInput(page);
    await checkPlaying(page, 'then P');
    await page.close();
}

// loseContext(page): takes the canvas's context away and waits for the page
// to hear of it: the browser tells the canvas in a task of its own, a while
// after, and until then the game draws on. A listener of the test's, added
// after the page's own, hears it once the page has.
async function loseContext(page) {
    await page.evaluate(() => {
        const canvas = document.getElementById('game');
        window.__contextLossHeard = false;
        canvas.addEventListener('webglcontextlost', () => { window.__contextLossHeard = true; }, { once: true });
        window.__loseContext = canvas.getContext('webgl').getExtension('WEBGL_lose_context');
        window.__loseContext.loseContext();
    });
    await waitFor('the page to hear that its context is lost', () => page.evaluate(() => window.__contextLossHeard),
                  kContextEventMs);
}

// restoreContext(page): {ms, frames} from the restore to the first draw call
// after it: the milliseconds, and the page's timer callbacks (the game's
// frames) run meanwhile, which a busy machine does not change.
async function restoreContext(page) {
    const since = await page.evaluate(() => {
        const probe = window.__pauseProbe;
        probe.firstDraw = null;
        probe.ticks = 0;
        const tick = () => {
            if (probe.firstDraw) return;
            probe.ticks += 1;
            requestAnimationFrame(tick);
        };
        requestAnimationFrame(tick);
        const now = performance.now();
        window.__loseContext.restoreContext();
        return { now, timeouts: window.__browserTestProbe.callbacks.timeout };
    });
    // The first draw call after the restore, however late this looks.
    const { firstDraw } = await waitFor('a draw call after the restore', async () => {
        const now = await drawsNow(page);
        return now.firstDraw ? now : null;
    }, 30000, 10);
    return { ms: firstDraw.at - since.now, frames: firstDraw.timeouts - since.timeouts, ticks: firstDraw.ticks };
}

// The longest the browser may take to tell the canvas its context is lost:
// a task after the loss, which a busy machine may hold up.
const kContextEventMs = 30000;
// The longest the page may take to give up on a lost context: its own 4 s
// (CONTEXT_WAIT_MS, src/platform/web/page_context.js), and a busy machine's delay.
const kContextMessageMs = 30000;

const kContextCases = [
    { name: 'on the title', playing: false },
    { name: 'during play', playing: true },
];

async function contextLostAndRestored(browser, { url, www }, { name, playing }) {
    // The restore is counted in the page's timer callbacks, from when the
    // timers of the page's load have run: on the title they are waited for,
    // play begins after 30 frames, which take longer than they do.
    const opened = playing ? await startPlaying(browser, url) : await openGameKeepingTimers(browser, www);
    const { page, record } = opened;
    await watchDrawsAndWakeLocks(page);
    if (!playing) await untilTimersRun(page);
    await loseContext(page);
    const lost = await watch(page, 1000, { pictures: false });
    check(`context lost ${name}: nothing drawn (${lost.draws} draw calls in 1 s)`, lost.draws === 0);
    const { ms, frames, ticks } = await restoreContext(page);
    check(`context restored ${name}: the game drawn again at once or on the next frame (after ${round(ms, 1)} ms, ` +
          `${frames} timer callbacks and ${ticks} animation frames; ${kRedrawLimitFrames} and ${kRedrawLimitTicks} ` +
          `at most)`, frames <= kRedrawLimitFrames && ticks <= kRedrawLimitTicks);
    if (playing) {
        await checkPaused(page, `context restored ${name}`);
        await page.keyboard.press('p');
        await afterInput(page);
        await checkPlaying(page, `context restored ${name}, then P`);
    } else {
        // Over a second and as many of the title's frames as a picture that
        // moves is watched over, however long they take.
        const title = await watch(page, 1000, { frames: kMovingFrames });
        check(`context restored ${name}: the title moves again (${title.changed} pixels changed in 1 s and ` +
              `${title.frames} frames)`, title.changed > 100);
    }
    const state = await pageState(page);
    check(`context restored ${name}: the page runs ("${state}")`, state === 'running');
    await checkNoErrors(page, record, `context lost and restored ${name}`);
    await (playing ? page.close() : opened.close());
}

async function contextNeverBack(browser, url) {
    const { page, record } = await startPlaying(browser, url);
    await loseContext(page);
    await waitFor('the page\'s message about the lost picture', async () => (await pageState(page)) === 'context-lost',
                  kContextMessageMs);
    const message = await page.$eval('#message', (element) => ({
        text: element.textContent.trim(),
        visible: element.checkVisibility?.() ?? true,
    }));
    check(`context never back: the page says so and how to go on ("${message.text}", visible: ${message.visible})`,
          message.visible && /reload/i.test(message.text));
    await checkNoErrors(page, record, `context never back`);
    await page.close();
}

await runTest(async (options) => {
    const server = await serveFolder(options.www);
    const browser = await launchBrowser(options.browser);
    try {
        await anotherTabInFront(browser.browser, server.url);
        await titleOutOfSight(browser.browser, options.www);
        if (options.browser === 'chromium') await frozenAndWoken(browser.browser, server.url);
        const site = { url: server.url, www: options.www };
        for (const contextCase of kContextCases) await contextLostAndRestored(browser.browser, site, contextCase);
        await contextNeverBack(browser.browser, server.url);
    } finally {
        await browser.close();
        await server.close();
    }
});
