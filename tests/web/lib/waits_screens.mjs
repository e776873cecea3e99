// Waiting for the page's own one-off timers: a check that counts what a page
// runs over a stretch (nothing behind another tab, nothing while paused)
// starts once the timers that its load or an input set have run, so that a
// timer of the page's set a second after its load (its service worker's
// offer, src/platform/web/page_offline.js afterLoading) is not taken for a
// frame on a machine that got there early.
import { openGame, removeBefore } from './game_page.mjs';
import { waitFor } from './helpers.mjs';
import { serveFolder } from './static_server.mjs';

// A stand-in for the page's setTimeout and clearTimeout, put in before its
// scripts (openGame's `before`): it keeps the timers the page has set and
// that have neither run nor been cleared, the game's frames (each a timer of
// 50 ms after the one before) left out. It runs in the page, so it names
// nothing of this file's.
export function keepPendingTimers() {
    if (window.__pendingTimers) return;
    const pending = new Map();
    const setTimer = window.setTimeout.bind(window);
    const clearTimer = window.clearTimeout.bind(window);
    window.setTimeout = (callback, delay, ...rest) => {
        if (typeof callback !== 'function' || delay === 50) return setTimer(callback, delay, ...rest);
        const id = setTimer((...args) => {
            pending.delete(id);
            return callback(...args);
        }, delay, ...rest);
        pending.set(id, { delay: Number(delay) || 0, what: String(callback).replace(/\s+/g, ' ').slice(0, 80) });
        return id;
    };
    window.clearTimeout = (id) => {
        pending.delete(id);
        clearTimer(id);
    };
    Object.defineProperty(window, '__pendingTimers', { value: pending });
}

// untilTimersRun(page, ms): waits until every timer the page has set, its
// frames left out, has run or been cleared; `ms` is far above the page's
// longest such timer (4 s), for a machine busy with other work. Timers set
// for longer than that are not waited for: WebKitWebDriver sets one in the
// page for each script it runs, its script timeout (lib/webkit_browser.mjs).
export async function untilTimersRun(page, ms = 60000) {
    let left = [];
    await waitFor('the page\'s timers other than its frames to run', async () => {
        left = await page.evaluate((longest) => [...window.__pendingTimers.values()]
            .filter(({ delay }) => delay < longest).map(({ delay, what }) => `${delay} ms: ${what}`), ms);
        return left.length === 0;
    }, ms).catch((error) => {
        throw new Error(`${error.message} (still set: ${left.join(' | ')})`);
    });
}

// openGameKeepingTimers(browser, www): openGame with keepPendingTimers in
// place, on a server of its own: WebKit's service worker serves a later page
// of an origin as it kept the first, without the scripts added since
// (lib/game_page.mjs removeBefore). {page, record, close()}.
export async function openGameKeepingTimers(browser, www) {
    const server = await serveFolder(www);
    const opened = await openGame(browser, server.url, { before: [keepPendingTimers] });
    return {
        page: opened.page,
        record: opened.record,
        async close() {
            await removeBefore(opened.page, opened.before);
            await opened.page.close();
            await server.close();
        },
    };
}
