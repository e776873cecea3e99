// The best score kept by the browser: a game with a score shows "best N"
// under the canvas at once, and the next visit shows it again, also one
// with the server stopped (the service worker serves the release); a stored
// value that is not a score of this game reads as none; and a page whose
// storage is missing or throws plays on with no error, its best kept for
// the visit. The score comes from playing: the test follows the shots in
// the picture and steers under the one nearest the rim.
import { launchBrowser } from './lib/browsers.mjs';
import { canvasPicture, highlightLane, titleBrightness, tunnelPlace } from './lib/canvas_picture.mjs';
import { afterFrames, openGame, pageState, removeBefore, titleAfterInput, waitForState } from './lib/game_page.mjs';
import { checkNoErrors } from './lib/paused_game.mjs';
import { sleep, waitFor } from './lib/helpers.mjs';
import { check, info } from './lib/report.mjs';
import { runTest } from './lib/run_test.mjs';
import { serveFolder } from './lib/static_server.mjs';

const kBestKey = 'zelmur-best-score';
const kLanes = 14;
// A shot is a red ring on its spoke between the inner ring (radius 50) and
// the rim (about 190, where it is caught from 160 on); the cannon's red ring
// stays within 60 of the centre, the red "life N" at the top left beyond 290.
const kShotRadius = { inner: 80, outer: 200 };
// Long enough for a few shots: the cannon first fires 5 s into play (later
// on a busy machine), a shot takes 3.5 s more to reach the ring where it is
// caught, and the next follow a second apart.
const kCatchMs = 90000;
// How many of the game's frames go by between looks at the picture. A shot
// flies from the inner ring to where it is caught in some 70 frames and is
// first seen some 15 frames out: a look every 8 finds it with 40 or more to
// spare, one every 2 follows the lane while it is steered, and one every 4
// is enough while the lane waits under the shot. Each look is a screenshot,
// the costliest thing the test does.
const kLookFrames = { empty: 8, steering: 2, under: 4 };

// The line under the canvas: {shown, text, best}, `best` the number in "best N · ".
async function bestLine(page) {
    const line = await page.$eval('#best', (element) => ({
        shown: !element.hidden && (element.checkVisibility?.() ?? true),
        text: element.textContent,
    }));
    const number = /^best (\d+) · $/.exec(line.text);
    return { ...line, best: number ? Number(number[1]) : null };
}

const describeLine = (line) => (line.shown ? `"${line.text}"` : `hidden ("${line.text}")`);

// The shot nearest the rim, as {lane, radius}, or null: red pixels where the
// picture of the tunnel at the start of play had nothing (`bare`), so that
// the tunnel's own red lines do not count.
function outermostShot(picture, bare) {
    const { width, height, data } = picture;
    const lanes = new Array(kLanes).fill(null).map(() => ({ pixels: 0, radius: 0 }));
    for (let y = 0; y < height; ++y) {
        for (let x = 0; x < width; ++x) {
            const at = (y * width + x) * 4;
            if (data[at] < 150 || data[at + 1] > 40 || data[at + 2] > 40) continue;
            if (Math.max(bare.data[at], bare.data[at + 1], bare.data[at + 2]) > 40) continue;
            const { radius, lane } = tunnelPlace(picture, x, y);
            if (radius < kShotRadius.inner || radius > kShotRadius.outer) continue;
            lanes[lane].pixels += 1;
            lanes[lane].radius = Math.max(lanes[lane].radius, radius);
        }
    }
    let found = null;
    lanes.forEach(({ pixels, radius }, lane) => {
        if (pixels >= 3 && (!found || radius > found.radius)) found = { lane, radius };
    });
    return found;
}

// Plays from the start of play until the best shows: keeps the player's lane
// under the shot nearest the rim. Returns {line, ms, steered, looks}.
async function playUntilBest(page) {
    const bare = await canvasPicture(page);
    const started = Date.now();
    let steered = 0;
    let looks = 0;
    let frames = kLookFrames.steering;
    for (;;) {
        const line = await bestLine(page);
        if (line.shown || Date.now() - started > kCatchMs) return { line, ms: Date.now() - started, steered, looks };
        await afterFrames(page, frames);
        const picture = await canvasPicture(page);
        looks += 1;
        const shot = outermostShot(picture, bare);
        const lane = highlightLane(picture);
        if (!shot || lane < 0) {
            frames = kLookFrames.empty;
        } else if (shot.lane !== lane) {
            const right = (shot.lane - lane + kLanes) % kLanes;
            const key = right <= kLanes / 2 ? 'ArrowRight' : 'ArrowLeft';
            for (let i = 0; i < Math.min(right, kLanes - right); ++i) await page.keyboard.press(key);
            steered += 1;
            // The next picture shows the new lane.
            frames = kLookFrames.steering;
        } else {
            frames = kLookFrames.under;
        }
    }
}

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
// it stands, for up to 10 s (a quiet machine shows play in a fraction of one).
async function titleGoneOffline(page) {
    const until = Date.now() + 10000;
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
        await sleep(300);
        const reached = (await bestLine(page)).best;
        const stored = await waitFor('the best to be stored', async () => {
            const text = await storedBest(page);
            return text === String(reached) ? text : null;
        }, 5000).catch(async () => storedBest(page));
        check(`the best reached, ${reached}, is stored ("${kBestKey}": "${stored}")`, stored === String(reached));

        await page.goto(url, { waitUntil: 'load' });
        await waitForState(page, 'running');
        const again = await bestLine(page);
        check(`next visit: the line shows ${describeLine(again)}, ${reached} wanted`, again.shown && again.best === reached);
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
        await sleep(500);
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
