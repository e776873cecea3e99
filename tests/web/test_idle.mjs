// What the page leaves the browser to do while nothing moves: on the title
// nothing of the page's own document changes from frame to frame (only the
// canvas is drawn), and paused it runs nothing at all: no timer, no
// animation frame, no draw call, in Chromium no style or layout either, and
// no "gamepadconnected" listener (for which Chromium reads the pads a few
// hundred times a second) while no pad has been seen. The page's listeners
// are counted by a stand-in for addEventListener put in before its scripts;
// the pads themselves in test_gamepads.mjs.
import { launchBrowser } from './lib/browsers.mjs';
import { afterFrames, afterInput, openGame, removeBefore } from './lib/game_page.mjs';
import { afterPause, checkNoErrors, watch, watchDrawsAndWakeLocks } from './lib/paused_game.mjs';
import { check } from './lib/report.mjs';
import { runTest } from './lib/run_test.mjs';
import { serveFolder } from './lib/static_server.mjs';
import { heardVisibility, keepPendingTimers, untilHeard, untilTimersRun } from './lib/page_waits.mjs';

// The stand-in: window's "gamepadconnected" listeners, as the page adds and
// removes them.
function padListenerCount() {
    const listeners = new Set();
    const add = EventTarget.prototype.addEventListener;
    const remove = EventTarget.prototype.removeEventListener;
    EventTarget.prototype.addEventListener = function (type, callback, ...rest) {
        if (this === window && type === 'gamepadconnected') listeners.add(callback);
        return add.call(this, type, callback, ...rest);
    };
    EventTarget.prototype.removeEventListener = function (type, callback, ...rest) {
        if (this === window && type === 'gamepadconnected') listeners.delete(callback);
        return remove.call(this, type, callback, ...rest);
    };
    Object.defineProperty(window, '__padListeners', { value: () => listeners.size });
}

const padListeners = (page) => page.evaluate(() => window.__padListeners());

// The frames of the title watched for changes to the page's document.
const kTitleFrames = 20;

async function titleChangesNothing(page) {
    await page.evaluate(() => {
        const seen = [];
        const name = (node) => `${node.nodeName.toLowerCase()}${node.id ? `#${node.id}` : ''}`;
        new MutationObserver((records) => {
            for (const record of records) seen.push(`${record.type} ${name(record.target)} ${record.attributeName ?? ''}`.trim());
        }).observe(document.documentElement, { subtree: true, childList: true, attributes: true, characterData: true });
        Object.defineProperty(window, '__mutations', { value: seen });
    });
    await afterFrames(page, kTitleFrames);
    const seen = await page.evaluate(() => [...new Set(window.__mutations)]);
    check(`title: nothing of the page's document changes over ${kTitleFrames} frames (${seen.join(', ') || 'no change'})`,
          seen.length === 0);
}

// Chromium's counts of style and layout work (the DevTools protocol's
// Performance.getMetrics, through puppeteer).
async function styleAndLayout(page) {
    const { RecalcStyleCount, LayoutCount } = await page.metrics();
    return { styles: RecalcStyleCount, layouts: LayoutCount };
}

async function pausedDoesNothing(page, chromium) {
    // Counted once the page's one-off timers from before the pause (its
    // load's) have run; any the pause sets are counted.
    await untilTimersRun(page);
    await page.keyboard.press('p');
    await afterPause(page);
    const before = chromium ? await styleAndLayout(page) : null;
    // A second of nothing: the pause has no frames to count in.
    const still = await watch(page, 1000, { pictures: false });
    check(`paused: no timer, animation frame or draw call in 1 s (${still.callbacks} callbacks, ${still.draws} draws)`,
          still.callbacks === 0 && still.draws === 0);
    if (chromium) {
        const after = await styleAndLayout(page);
        const styles = after.styles - before.styles;
        const layouts = after.layouts - before.layouts;
        check(`paused: no style or layout work in 1 s (${styles} style recalculations, ${layouts} layouts)`,
              styles === 0 && layouts === 0);
    }
    const listening = await padListeners(page);
    check(`paused with no pad seen: no "gamepadconnected" listener (${listening})`, listening === 0);
    await page.keyboard.press('p');
    await afterInput(page);
    const again = await padListeners(page);
    check(`play resumed: the pads listened for again (${again} listener)`, again === 1);
}

// Behind another tab, the title listens for no pad either; in front again, it does.
async function hiddenTitle(browser, page) {
    await heardVisibility(page);
    const other = await browser.newPage();
    await other.bringToFront();
    await untilHeard(page, 'hidden', 'the title behind another tab:');
    const hidden = await padListeners(page);
    await other.close();
    await page.bringToFront();
    await untilHeard(page, 'visible', 'the title in front again:');
    const shown = await padListeners(page);
    check(`the title behind another tab: no "gamepadconnected" listener (${hidden}); in front again, ${shown}`,
          hidden === 0 && shown === 1);
}

await runTest(async (options) => {
    const server = await serveFolder(options.www);
    const browser = await launchBrowser(options.browser);
    try {
        const opened = await openGame(browser.browser, server.url, { before: [padListenerCount, keepPendingTimers] });
        const { page, record } = opened;
        await watchDrawsAndWakeLocks(page);
        // The load's own changes (the sound's note, the best score) are made.
        await afterFrames(page, 5);
        const onTitle = await padListeners(page);
        check(`title: the pads listened for (${onTitle} "gamepadconnected" listener)`, onTitle === 1);
        await titleChangesNothing(page);
        await hiddenTitle(browser.browser, page);
        await page.keyboard.press(' ');
        await afterInput(page);
        const inPlay = await padListeners(page);
        check(`play: the pads listened for (${inPlay} listener)`, inPlay === 1);
        await pausedDoesNothing(page, options.browser === 'chromium');
        await checkNoErrors(page, record, 'idle');
        await removeBefore(page, opened.before);
        await page.close();
    } finally {
        await browser.close();
        await server.close();
    }
});
