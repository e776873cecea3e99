// The page loads as a player opens it: the game runs with no console error,
// asks for nothing outside its own origin, and shows the title on its canvas;
// a browser without WebGL or WebAssembly gets a message naming what is missing.
import { readdirSync } from 'node:fs';
import { launchBrowser, kMissingFeatures } from './lib/browsers.mjs';
import { brightest, canvasPicture, titleBrightness } from './lib/canvas_picture.mjs';
import { afterFrames, openGame, pageState, uncaughtErrors, waitForState } from './lib/game_page.mjs';
import { waitFor } from './lib/helpers.mjs';
import { pageProbes } from './lib/page_probes.mjs';
import { check, info } from './lib/report.mjs';
import { runTest } from './lib/run_test.mjs';
import { serveFolder } from './lib/static_server.mjs';

// The files the contract names, which a working page must have fetched.
const kGameFiles = ['zelmur.js', 'zelmur.wasm'];

// The frames the game runs before what the page asked for and reported is
// counted: a second of a quiet machine's.
const kRunFrames = 20;
// The longest the page may take to ask for its sounds, which it fetches once
// its first frame is out: a moment, which a busy machine may stretch.
const kSoundsAskedMs = 30000;

// The page's sounds: every .ogg file of its folder.
const soundsOf = (www) => readdirSync(www).filter((name) => name.endsWith('.ogg'));

// settledLoad(page, record, server, sounds): once the game has run for
// kRunFrames and the page has asked for each of its sounds, in or outside
// the served folder, as its server and its own record of requests say.
async function settledLoad(page, record, server, sounds) {
    await afterFrames(page, kRunFrames);
    const asked = (name, names) => names.some((url) => url === name || url.endsWith(`/${name}`));
    await waitFor('the page to ask for its sounds', () =>
        sounds.every((name) => asked(name, server.requests) && asked(name, record.requests)), kSoundsAskedMs)
        .catch(() => {});
}

async function loadsAndShowsTitle(browser, server, soundFiles) {
    const started = Date.now();
    const { page, record } = await openGame(browser, server.url);
    const runningMs = Date.now() - started;
    check(`the page runs ("running" after ${runningMs} ms)`, true);
    check(`the document's title is "Zelmur!" (got "${await page.title()}")`, (await page.title()) === 'Zelmur!');

    const shown = await page.evaluate(() => ({
        controls: document.querySelector('#controls')?.textContent.trim() ?? null,
        message: document.querySelector('#message')?.textContent.trim() ?? null,
        messageVisible: !!document.querySelector('#message')?.checkVisibility?.(),
        canvas: [document.querySelector('#game')?.width, document.querySelector('#game')?.height],
    }));
    check(`the canvas is 800x600 (got ${shown.canvas.join('x')})`, shown.canvas.join('x') === '800x600');
    check(`#controls says how to play ("${shown.controls}")`, !!shown.controls);
    check(`#message is empty and hidden while the game runs ("${shown.message}", visible: ${shown.messageVisible})`,
          shown.message === '' && !shown.messageVisible);

    const title = await titleBrightness(page);
    check(`the title line is drawn at the top centre (brightest grey ${title} of 255, over 30 wanted)`, title > 30);
    const picture = await canvasPicture(page);
    const rim = brightest(picture, { x: 399, y: 470, w: 3, h: 24 }).red;
    check(`the tunnel's lower rim is drawn below the centre (largest red ${rim} round (400, 481), 200 wanted)`,
          rim >= 200);

    // The game runs a while, and asks for its sounds, before its requests
    // and errors are counted.
    await settledLoad(page, record, server, soundFiles);
    const origin = new URL(server.url).origin;
    const requests = [...record.requests];
    info(`${requests.length} requests: ${requests.map((url) => url.replace(origin, '')).join(' ')}`);
    const outside = requests.filter((url) => !url.startsWith(`${origin}/`) && !url.startsWith(`blob:${origin}/`));
    check(`every request stays in the page's origin ${origin} (${outside.length} outside: ${outside.join(' ')})`,
          outside.length === 0);
    const bytes = (names) => names.reduce((sum, name) => sum + (server.sent[name] ?? 0), 0);
    const all = Object.keys(server.sent);
    const sounds = all.filter((name) => name.endsWith('.ogg'));
    // The icons: for the tab, and those the service worker keeps for an install.
    const icons = all.filter((name) => name.endsWith('.png') || name.endsWith('.svg'));
    info(`bytes fetched: ${bytes(all)} in all; the sounds ${bytes(sounds)}, the icons ${bytes(icons)}, ` +
         `the page, its scripts and WebAssembly ${bytes(all) - bytes(sounds) - bytes(icons)} ` +
         `(zelmur.wasm ${bytes(['zelmur.wasm'])}, zelmur.js ${bytes(['zelmur.js'])}; served uncompressed)`);
    const missing = kGameFiles.filter((name) => !server.requests.includes(name));
    check(`the page fetched ${kGameFiles.join(' and ')} (missing: ${missing.join(' ') || 'none'})`, missing.length === 0);
    check(`no console error (${record.consoleErrors.length}: ${record.consoleErrors.join(' | ')})`,
          record.consoleErrors.length === 0);
    const errors = await uncaughtErrors(page, record);
    check(`no uncaught error (${errors.length}: ${errors.join(' | ')})`, errors.length === 0);
    check(`still running after ${kRunFrames} frames ("${await pageState(page)}")`, (await pageState(page)) === 'running');
    await page.close();
}

// Without WebGL or WebAssembly the page cannot run the game: it says which.
async function namesWhatIsMissing(options, server, missing) {
    const browser = await launchBrowser(options.browser, { missing });
    try {
        const page = await browser.browser.newPage();
        const pageErrors = [];
        page.on('pageerror', (error) => pageErrors.push(String(error?.message ?? error)));
        await page.evaluateOnNewDocument(pageProbes);
        await page.goto(server.url, { waitUntil: 'load' });
        const word = missing === 'webgl' ? 'WebGL' : 'WebAssembly';
        await waitForState(page, 'unsupported').catch(() => {});
        const state = await pageState(page);
        const message = await page.$eval('#message', (element) => ({
            text: element.textContent.trim(),
            visible: element.checkVisibility?.() ?? true,
        }));
        check(`without ${word}: the page reports "unsupported" (got "${state}")`, state === 'unsupported');
        check(`without ${word}: #message names it ("${message.text}", visible: ${message.visible})`,
              message.text.includes(word) && message.visible);
        const errors = await uncaughtErrors(page, { pageErrors });
        check(`without ${word}: no uncaught error (${errors.length}: ${errors.join(' | ')})`, errors.length === 0);
    } finally {
        await browser.close();
    }
}

// The page names its files by relative paths, so that it runs from any folder
// of a web server, and its policy lets nothing in from elsewhere.
async function runsFromAnyFolder(browser, www) {
    const server = await serveFolder(www, { base: '/games/zelmur/' });
    try {
        const { page, record } = await openGame(browser, server.url);
        const title = await titleBrightness(page);
        await settledLoad(page, record, server, soundsOf(www));
        const outside = server.requests.filter((name) => name.startsWith('!'));
        check(`served under /games/zelmur/: the game runs and shows its title (brightest grey ${title}), ` +
              `nothing asked outside the folder (${outside.join(' ') || 'none'})`,
              title > 30 && outside.length === 0);
        const policy = await page.$eval('meta[http-equiv="Content-Security-Policy"]', (meta) => meta.content)
            .catch(() => '');
        const sources = [...new Set(policy.split(';').flatMap((rule) => rule.trim().split(/\s+/).slice(1)))];
        const foreign = sources.filter((source) => !["'self'", "'none'", "'wasm-unsafe-eval'"].includes(source));
        check(`the page's Content-Security-Policy allows only 'self' and 'wasm-unsafe-eval' ("${policy}")`,
              policy.includes("default-src 'self'") && foreign.length === 0);
        const errors = await uncaughtErrors(page, record);
        check(`under /games/zelmur/: no uncaught error (${errors.join(' | ') || 'none'})`, errors.length === 0);
        await page.close();
    } finally {
        await server.close();
    }
}

await runTest(async (options) => {
    const server = await serveFolder(options.www);
    try {
        const browser = await launchBrowser(options.browser);
        try {
            await loadsAndShowsTitle(browser.browser, server, soundsOf(options.www));
            await runsFromAnyFolder(browser.browser, options.www);
        } finally {
            await browser.close();
        }
        for (const missing of kMissingFeatures) await namesWhatIsMissing(options, server, missing);
    } finally {
        await server.close();
    }
});
