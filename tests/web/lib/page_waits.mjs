// Waiting for what the page itself has taken in: its own one-off timers
// run, and a change of its visibility heard. A check that counts what a page
// runs over a stretch (nothing behind another tab, nothing while paused)
// starts once the timers that its load or an input set have run, so that a
// timer that the page sets at its load to run a second later (its service
// worker's offer, src/platform/web/page_offline.js afterLoading) is not taken
// for a frame on a machine that got there early; and once the page has heard
// that it is hidden, rather than some 300 ms after the browser says so.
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

// untilTimersRun(page, ms): waits until every timer that the page has set
// so far, its frames left out, has run or been cleared; those it sets from
// now on are the checks' to count. `ms` is far above the page's longest such
// timer (4 s), for a machine busy with other work. Timers set for longer
// than that are not waited for: WebKitWebDriver sets one in the page for
// each script it runs, its script timeout (lib/webkit_browser.mjs).
export async function untilTimersRun(page, ms = 60000) {
    const ids = await page.evaluate((longest) => [...window.__pendingTimers]
        .filter(([, { delay }]) => delay < longest).map(([id]) => id), ms);
    let left = [];
    await waitFor('the page\'s timers other than its frames to run', async () => {
        left = await page.evaluate((set) => set.filter((id) => window.__pendingTimers.has(id))
            .map((id) => `${window.__pendingTimers.get(id).delay} ms: ${window.__pendingTimers.get(id).what}`), ids);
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

// The longest a browser may take to hide a page behind another or show it
// again, and to tell the page: a moment, which a busy machine may stretch.
const kVisibilityMs = 30000;

// The page's visibility as a listener of the test's, added after the page's
// own, last heard it, or "changing" while document.visibilityState says
// another: once this listener has heard a change, the page's own has run,
// which stops or starts the game's frames and its pads.
export async function heardVisibility(page) {
    return page.evaluate(() => {
        if (!window.__visibilityHeard) {
            const heard = { state: document.visibilityState };
            Object.defineProperty(window, '__visibilityHeard', { value: heard });
            document.addEventListener('visibilitychange', () => { heard.state = document.visibilityState; });
        }
        return window.__visibilityHeard.state === document.visibilityState ? document.visibilityState : 'changing';
    });
}

// untilHeard(page, state, what): waits for the page to have heard that it
// is `state` (heardVisibility first called before the change, so that the
// listener is there to hear it).
export async function untilHeard(page, state, what) {
    await waitFor(`${what} ${state}`, async () => (await heardVisibility(page)) === state, kVisibilityMs);
}
