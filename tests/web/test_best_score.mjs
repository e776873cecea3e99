// The best score kept by the browser: a game with a score shows "best N"
// under the canvas at once, and the next visit shows it again, with the
// game left in play as the best game's replay, and so does one
// with the server stopped (the service worker serves the release); a stored
// value that is not a score of this game reads as none; and a page whose
// storage is missing or throws plays on with no error, its best kept for
// the visit. The score comes from playing: the test follows the shots in
// the picture and steers under the one nearest the rim.
import { launchBrowser } from './lib/browsers.mjs';
import { bestLine, describeLine, playUntilBest } from './lib/best_play.mjs';
import { titleBrightness } from './lib/canvas_picture.mjs';
import { afterFrames, openGame, pageState, removeBefore, titleAfterInput, waitForState } from './lib/game_page.mjs';
import { checkNoErrors, untilPaused } from './lib/paused_game.mjs';
import { shown } from './lib/replay_page.mjs';
import { sleep, waitFor } from './lib/helpers.mjs';
import { check, info } from './lib/report.mjs';
import { runTest } from './lib/run_test.mjs';
import { serveFolder } from './lib/static_server.mjs';

const kBestKey = 'zelmur-best-score';

// Space, then play until a shot is caught: the best shows during play.
async function scores(page, when) {
    await page.keyboard.press(' ');
    await afterFrames(page);
    const { line, ms, steered, looks } = await playUntilBest(page);
    const state = await pageState(page);
    check(`${when}: a shot caught ${(ms / 1000).toFixed(1)} s into play (steered ${steered} times, ${looks} looks) shows ` +
          `${describeLine(line)} while the game runs ("${state}")`, line.shown && line.best > 0 && state === 'running');
    return line.best;
}

async function storedBest(page) {
    return page.evaluate((key) => localStorage.getItem(key), kBestKey);
}

// The title's brightness once Space has started play on a WebKit page that
// the service worker served with the test's server stopped: the test's probes
// reach a WebKit page from that server (lib/static_server.mjs), so there are
// no frames to count, and the title is looked at every quarter second while
// it stands, for up to 20 s (a quiet machine shows play in a fraction of one).
async function titleGoneOffline(page) {
    const until = Date.now() + 20000;
    let title = await titleBrightness(page, 1);
    while (title >= 10 && Date.now() < until) {
        await sleep(250);
        title = await titleBrightness(page, 1);
    }
    return title;
}

// A best from play, seen again on the next visit and on one with the server
// stopped, where the service worker serves the page.
async function keptAcrossVisits(browser, www) {
    let server = await serveFolder(www);
    const { url } = server;
    try {
        const { page, record } = await openGame(browser, url);
        const first = await bestLine(page);
        check(`first visit: no best yet, the line is ${describeLine(first)}`, !first.shown && first.text === '');
        await scores(page, 'first visit');
        // Paused, so that no later catch changes the best while it is read.
        await page.keyboard.press('p');
        await untilPaused(page);
        const reached = (await bestLine(page)).best;
        // The page stores a new best a quarter of a second after it, at most.
        const stored = await waitFor('the best to be stored', async () => {
            const text = await storedBest(page);
            return text === String(reached) ? text : null;
        }, 20000).catch(async () => storedBest(page));
        check(`the best reached, ${reached}, is stored ("${kBestKey}": "${stored}")`, stored === String(reached));

        await page.goto(url, { waitUntil: 'load' });
        await waitForState(page, 'running');
        const again = await bestLine(page);
        check(`next visit: the line shows ${describeLine(again)}, ${reached} wanted`, again.shown && again.best === reached);
        // The game left in play, as far as it went, is the best game's replay.
        const replay = await page.evaluate(() => localStorage.getItem('zelmur-best-replay'));
        const watch = await shown(page, '#watch');
        check(`next visit: the game left in play is kept as the best game's replay (${replay?.length ?? 'no'} ` +
              `characters stored, "Watch best" ${watch ? 'shown' : 'hidden'})`, replay !== null && watch);
        await checkNoErrors(page, record, 'two visits');

        // The release is kept once the service worker is active.
        const active = await page.evaluate(() => Promise.race([
            navigator.serviceWorker?.ready.then((registration) => registration.active?.state ?? 'none') ?? 'no serviceWorker',
            new Promise((resolve) => setTimeout(() => resolve('not ready in 20 s'), 20000)),
        ]));
        info(`the service worker: ${active}`);
        await server.close();
        server = null;
        await page.goto(url, { waitUntil: 'load' });
        await waitForState(page, 'running');
        const offline = await bestLine(page);
        const title = await titleBrightness(page);
        const withoutProbes = page.browser().protocol === 'webdriver';
        await page.keyboard.press(' ');
        const playing = await (withoutProbes ? titleGoneOffline(page) : titleAfterInput(page));
        check(`server stopped: the page loads and shows ${describeLine(offline)}, ${reached} wanted; Space plays ` +
              `(the title's brightest grey ${title}, then ${playing})`,
              offline.shown && offline.best === reached && title > 30 && playing < 10);
        if (withoutProbes) {
            info('WebKit: errors offline are not read: the test\'s own scripts in the page come from its server, stopped');
        } else {
            await checkNoErrors(page, record, 'server stopped');
        }
        await page.close();
    } finally {
        if (server) await server.close();
    }
}

// What the page finds stored: none shows nothing, a score shows.
const kStoredValues = [
    { text: 'abc', best: null },
    { text: '-5', best: null },
    { text: '1e3', best: null },
    { text: '12.5', best: null },
    { text: '', best: null },
    { text: '99999999999', best: null },
    { text: '2147483648', best: null },
    { text: '2147483647', best: 2147483647 },
];

async function readsStoredValues(browser, www) {
    const server = await serveFolder(www);
    try {
        const { page, record } = await openGame(browser, server.url);
        for (const { text, best } of kStoredValues) {
            await page.evaluate((key, value) => localStorage.setItem(key, value), kBestKey, text);
            await page.goto(server.url, { waitUntil: 'load' });
            await waitForState(page, 'running');
            const line = await bestLine(page);
            await page.keyboard.press(' ');
            const title = await titleAfterInput(page);
            const shows = best === null ? !line.shown && line.text === '' : line.shown && line.best === best;
            check(`stored "${text}": the line is ${describeLine(line)}, ${best === null ? 'none' : best} wanted; ` +
                  `Space plays (the title's brightest grey ${title})`, shows && title < 10);
        }
        await checkNoErrors(page, record, 'stored values');
        await page.close();
    } finally {
        await server.close();
    }
}

// Stand-ins for the window's localStorage, put in before the page's scripts.
const kBrokenStorage = [
    {
        name: 'every call of localStorage throws',
        install: () => {
            const refuse = () => {
                throw new DOMException('The test refuses storage', 'SecurityError');
            };
            const storage = Object.create(Storage.prototype);
            for (const method of ['getItem', 'setItem', 'removeItem', 'clear', 'key']) {
                Object.defineProperty(storage, method, { value: refuse });
            }
            Object.defineProperty(storage, 'length', { get: refuse });
            Object.defineProperty(window, 'localStorage', { get: () => storage, configurable: true });
        },
    },
    {
        name: 'reading window.localStorage throws',
        install: () => {
            Object.defineProperty(window, 'localStorage', {
                get: () => {
                    throw new DOMException('The test refuses storage', 'SecurityError');
                },
                configurable: true,
            });
        },
    },
    {
        name: 'no localStorage',
        install: () => {
            Object.defineProperty(window, 'localStorage', { get: () => undefined, configurable: true });
        },
    },
];

async function playsWithBrokenStorage(browser, www, { name, install }) {
    const server = await serveFolder(www);
    let opened = null;
    try {
        opened = await openGame(browser, server.url, { before: [install] });
        const { page, record } = opened;
        const standIn = await page.evaluate(() => {
            try {
                return window.localStorage === undefined ? 'undefined' : String(window.localStorage.getItem('x'));
            } catch (error) {
                return `${error.name} thrown`;
            }
        });
        const first = await bestLine(page);
        check(`${name} (the page sees: ${standIn}): the game runs with no best shown (${describeLine(first)})`,
              !first.shown);
        await scores(page, name);
        // Ten frames, half a second of a quiet machine and more of a busy
        // one: a later best's write, a quarter of a second after it at
        // most, has met the storage too.
        await afterFrames(page, 10);
        const kept = await bestLine(page);
        check(`${name}: the best stays for the visit (${describeLine(kept)})`, kept.shown && kept.best > 0);
        await checkNoErrors(page, record, name);
        await removeBefore(page, opened.before);
        await page.close();
    } finally {
        if (opened && !opened.page.isClosed()) {
            await removeBefore(opened.page, opened.before).catch(() => {});
            await opened.page.close();
        }
        await server.close();
    }
}

await runTest(async (options) => {
    const browser = await launchBrowser(options.browser);
    try {
        // Each on a server of its own: an origin, and so a storage, of its own.
        await keptAcrossVisits(browser.browser, options.www);
        await readsStoredValues(browser.browser, options.www);
        for (const broken of kBrokenStorage) await playsWithBrokenStorage(browser.browser, options.www, broken);
    } finally {
        await browser.close();
    }
});
