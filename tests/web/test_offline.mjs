// The game as an installed web app: the browser reads its manifest; after one
// visit it loads and plays with the server stopped; and a new release served
// later replaces the old one on the next visit, every file of it and nothing
// of the old (at once at the title, or on the visit after if the player had
// already begun), and then plays offline in its turn. Chromium only: its
// DevTools protocol reads the manifest as an install would.
import { execFileSync } from 'node:child_process';
import { cpSync, readFileSync } from 'node:fs';
import { createHash } from 'node:crypto';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { launchBrowser } from './lib/browsers.mjs';
import { canvasBox, gamePoint, titleBrightness } from './lib/canvas_picture.mjs';
import {
    afterFrames, afterInput, layoutSettled, musicAfter, openGame, pageState, round, timeouts, uncaughtErrors, waitForState,
} from './lib/game_page.mjs';
import { scratch, waitFor } from './lib/helpers.mjs';
import { check, info } from './lib/report.mjs';
import { runTest } from './lib/run_test.mjs';
import { serveFolder } from './lib/static_server.mjs';

const kSource = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const kMusicRms = 0.02;
const kNewVersion = '1.0.1';
const kLaterVersion = '1.0.2';
// The longest a browser may take to go into full screen or out of it, and to
// tell the page: a fraction of a second, but a busy machine may hold it up.
const kFullscreenMs = 20000;
// The longest the service worker may take to keep a release, install a new
// one or load the page again from it: a second or two of fetching and
// caching, which a machine busy with other tests may make many times longer.
const kReleaseMs = 60000;

// A second release: the same folder stamped as another version, by the step
// that stamps every build.
function stampedCopy(www, version) {
    const copy = join(scratch, `www-${version}`);
    cpSync(www, copy, { recursive: true });
    execFileSync('cmake', [
        `-DWWW=${copy}`, `-DVERSION=${version}`,
        `-DPAGE=${join(kSource, 'web/index.html')}`, `-DWORKER=${join(kSource, 'web/service_worker.js')}`,
        '-P', join(kSource, 'cmake/WebRelease.cmake'),
    ]);
    return copy;
}

// The release named in a folder's service worker, and its files.
function releaseOf(www) {
    const text = readFileSync(join(www, 'sw.js'), 'utf8');
    const release = /release: "([^"]+)"/.exec(text)?.[1] ?? '';
    const files = [...text.slice(0, text.indexOf('};')).matchAll(/^ {8}"([^"]+)",$/gm)].map((m) => m[1]);
    return { release, files };
}

const digest = (bytes) => createHash('sha256').update(bytes).digest('hex');

// The caches of this origin, and a digest of every file in each.
async function cachedReleases(page) {
    const caches = await page.evaluate(async () => {
        const found = {};
        for (const name of await caches.keys()) {
            const cache = await caches.open(name);
            found[name] = {};
            for (const request of await cache.keys()) {
                const bytes = await (await cache.match(request)).arrayBuffer();
                found[name][new URL(request.url).pathname.slice(1)] = [...new Uint8Array(bytes)];
            }
        }
        return found;
    });
    for (const files of Object.values(caches)) {
        for (const [name, bytes] of Object.entries(files)) files[name] = digest(Buffer.from(bytes));
    }
    return caches;
}

// Every cache holds exactly one release, and it is `www`'s, file for file.
async function holdsOnly(page, www, when) {
    const { release, files } = releaseOf(www);
    const caches = await waitFor(`${when}: the release's cache`, async () => {
        const found = await cachedReleases(page);
        const names = Object.keys(found);
        return names.length === 1 && names[0].endsWith(` ${release}`) ? found : null;
    }, kReleaseMs, 500).catch(() => null);
    const found = caches ?? await cachedReleases(page);
    const names = Object.keys(found);
    check(`${when}: the browser keeps one release, ${release} (caches: ${names.join(' | ') || 'none'})`,
          caches !== null);
    if (!caches) return;
    const held = found[names[0]];
    const differing = files.filter((name) => held[name] !== digest(readFileSync(join(www, name))));
    check(`${when}: it holds all ${files.length} files of the release with their bytes ` +
          `(${Object.keys(held).length} held, differing or missing: ${differing.join(' ') || 'none'})`,
          differing.length === 0 && Object.keys(held).length === files.length);
}

// The version of the page shown now; "" while a page is being replaced.
async function versionOf(page) {
    return page.evaluate(() => document.documentElement.dataset.version ?? '').catch(() => '');
}

// The manifest as Chromium reads it to install the app.
async function readsManifest(page) {
    const session = await page.createCDPSession();
    const { url, errors, data } = await session.send('Page.getAppManifest');
    await session.detach();
    check(`the page's manifest is found (${url.replace(/^.*\//, '')}) and read with no error ` +
          `(${errors.map((error) => error.message).join(' | ') || 'none'})`, url.endsWith('/manifest.webmanifest') && errors.length === 0);
    const manifest = JSON.parse(data || '{}');
    const sizes = (manifest.icons ?? []).map((icon) => icon.sizes).join(' ');
    check(`it names "${manifest.name}", full screen, landscape, and the desktop's icons (${sizes})`,
          manifest.name === 'Zelmur!' && manifest.display === 'fullscreen' && manifest.orientation === 'landscape' &&
          ['any', '48x48', '64x64', '128x128', '256x256'].every((size) => sizes.split(' ').includes(size)));
}

// The full-screen button fills the screen and back, and its press is not one
// of the game's: the title stays. The browser goes full screen first and
// tells the page afterwards (its fullscreenchange event, which relabels the
// button), and the canvas is fitted to the window again after that.
async function fullscreenButton(page) {
    const button = await page.$('#fullscreen');
    const visible = await button.isVisible();
    const labelNow = () => page.$eval('#fullscreen', (element) => element.textContent);
    const inFullscreen = () => page.evaluate(() => document.fullscreenElement !== null);
    await button.click();
    const entered = await waitFor('full screen, the button saying so', async () =>
        (await inFullscreen()) && (await labelNow()) === 'Leave full screen', kFullscreenMs).then(() => true, () => false);
    const label = await labelNow();
    await button.click();
    const left = await waitFor('the window again, the button saying so', async () =>
        !(await inFullscreen()) && (await labelNow()) === 'Full screen', kFullscreenMs).then(() => true, () => false);
    await layoutSettled(page);
    await afterFrames(page, 2);
    const title = await titleBrightness(page);
    check(`the "Full screen" button shows (${visible}), fills the screen ("${label}") and leaves it (${left}); ` +
          `the title stays (brightest grey ${title})`, visible && entered && left && label === 'Leave full screen' && title > 30);
}

async function playsWithSound(page, when) {
    await waitForState(page, 'running');
    const title = await titleBrightness(page);
    const centre = gamePoint(await canvasBox(page), 400, 300);
    const from = await timeouts(page);
    await page.keyboard.press(' ');
    const heard = await musicAfter(page, from);
    await page.mouse.click(centre.x, centre.y);
    check(`${when}: the title shows (brightest grey ${title}), Space starts play with the music ` +
          `(RMS ${round(heard.rms)}, over ${kMusicRms} wanted)`, title > 30 && heard.rms > kMusicRms);
}

await runTest(async (options) => {
    if (options.browser !== 'chromium') throw new Error('the web app is tested in Chromium only');
    const first = options.www;
    const second = stampedCopy(first, kNewVersion);
    const browser = await launchBrowser(options.browser);
    let server = await serveFolder(first);
    const { port, url } = server;
    try {
        const { page, record } = await openGame(browser.browser, url);
        await readsManifest(page);
        await fullscreenButton(page);
        await holdsOnly(page, first, 'after the first visit');
        const asked = server.requests.length;
        const fetched = Object.values(server.sent).reduce((sum, bytes) => sum + bytes, 0);
        info(`first visit: ${asked} requests, ${fetched} bytes answered in full (the worker's copies were "not modified")`);

        await server.close();
        server = null;
        await page.reload({ waitUntil: 'load' });
        await playsWithSound(page, 'server stopped, page loaded again');
        check(`server stopped: the page is the first release (version "${await versionOf(page)}")`,
              (await versionOf(page)) === '1.0.0');

        server = await serveFolder(second, { port });
        const started = Date.now();
        await page.reload({ waitUntil: 'load' });
        const updated = await waitFor(`version ${kNewVersion}`, async () => (await versionOf(page)) === kNewVersion, kReleaseMs)
            .then(() => true, () => false);
        check(`a new release served: the next visit takes it (version "${await versionOf(page)}" ` +
              `after ${Date.now() - started} ms)`, updated);
        await holdsOnly(page, second, 'after the new release');

        // A release that arrives once the player has begun waits for the
        // next visit: the game is not loaded again under the player. Its
        // service worker is held back until the page has taken the Space
        // that begins play, however long the page takes to load.
        const third = stampedCopy(first, kLaterVersion);
        await server.close();
        let letWorkerGo;
        const workerHeld = new Promise((resolve) => { letWorkerGo = resolve; });
        server = await serveFolder(third, { port, slow: { 'sw.js': workerHeld } });
        await page.reload({ waitUntil: 'load' });
        await waitForState(page, 'running');
        await page.keyboard.press(' ');
        await afterInput(page);
        letWorkerGo();
        const waiting = await waitFor('the later release installed', () => page.evaluate(async () =>
            (await navigator.serviceWorker.getRegistration())?.waiting !== null), kReleaseMs).then(() => true, () => false);
        const heard = await musicAfter(page, await timeouts(page));
        check(`a release found after Space: it waits (${waiting}), the page stays ${await versionOf(page)} ` +
              `and plays on (music RMS ${round(heard.rms)})`,
              waiting && (await versionOf(page)) === kNewVersion && heard.rms > kMusicRms);
        await page.reload({ waitUntil: 'load' });
        const later = await waitFor(`version ${kLaterVersion}`, async () => (await versionOf(page)) === kLaterVersion, kReleaseMs)
            .then(() => true, () => false);
        check(`the next visit takes the waiting release (version "${await versionOf(page)}")`, later);
        await holdsOnly(page, third, 'after the waiting release');
        await server.close();
        server = null;

        await page.reload({ waitUntil: 'load' });
        check(`server stopped again: the page is the latest release (version "${await versionOf(page)}")`,
              (await versionOf(page)) === kLaterVersion);
        await playsWithSound(page, 'new release, server stopped');
        check(`still running ("${await pageState(page)}")`, (await pageState(page)) === 'running');
        const errors = await uncaughtErrors(page, record);
        check(`no uncaught error (${errors.length}: ${errors.join(' | ')})`, errors.length === 0);
    } finally {
        if (server) await server.close();
        await browser.close();
    }
});
