// From navigation to the game's first frame on its canvas, on the loopback in
// headless Chromium: the page's "zelmur-first-frame" user-timing mark, set
// once the first frame is drawn, read in the page's own time line.
//  - cold: each load in a new browser context, with nothing cached and no
//    service worker yet;
//  - warm: reloads in one context, served by the release's service worker.
// One load in a context of its own comes first, untimed: it starts the
// browser's renderer and GPU processes, which a player's browser has running.
// A floor page, served beside the game, is loaded cold the same way: one
// script module that clears a WebGL canvas and sets the same mark. What this
// browser on this machine takes for any such page is the floor; the game's
// own part is the rest.
//   node first_frame.mjs --www FOLDER [--loads N]
import { launchBrowser } from '../../tests/web/lib/browsers.mjs';
import { waitForState } from '../../tests/web/lib/game_page.mjs';
import { waitFor } from '../../tests/web/lib/helpers.mjs';
import { serveFolder } from '../../tests/web/lib/static_server.mjs';
import { count, figure, median, note, runMeasurement } from './figures.mjs';

const kGoalMs = 300;

async function firstFrameMs(page) {
    await waitForState(page, 'running');
    return waitFor('the first frame\'s mark', () => page.evaluate(
        () => performance.getEntriesByName('zelmur-first-frame')[0]?.startTime), 10000, 20);
}

const kFloorPage = `<!doctype html>
<html lang="en"><head><meta charset="utf-8"><title>floor</title>
<script type="module" src="floor-first-frame.js"></script></head>
<body data-state="loading"><canvas width="800" height="600"></canvas></body></html>`;

const kFloorScript = `const gl = document.querySelector("canvas").getContext("webgl");
gl.clearColor(0, 0, 0, 1);
gl.clear(gl.COLOR_BUFFER_BIT);
document.body.dataset.state = "running";
performance.mark("zelmur-first-frame");`;

async function coldLoad(browser, url) {
    const context = await browser.createBrowserContext();
    try {
        const page = await context.newPage();
        await page.goto(url);
        return await firstFrameMs(page);
    } finally {
        await context.close();
    }
}

function spread(times) {
    return times.map((time) => time.toFixed(0)).join(', ');
}

await runMeasurement({
    www: { type: 'string' },
    loads: { type: 'string', default: '9' },
}, async (values) => {
    const loads = count(values.loads, 'loads');
    const server = await serveFolder(values.www, { extra: {
        'floor-first-frame.html': Buffer.from(kFloorPage),
        'floor-first-frame.js': Buffer.from(kFloorScript),
    } });
    const chromium = await launchBrowser('chromium');
    try {
        const { browser } = chromium;
        await coldLoad(browser, server.url);
        const cold = [];
        const floor = [];
        for (let i = 0; i < loads; i += 1) {
            cold.push(await coldLoad(browser, server.url));
            floor.push(await coldLoad(browser, `${server.url}floor-first-frame.html`));
        }

        const context = await browser.createBrowserContext();
        const page = await context.newPage();
        await page.goto(server.url);
        await firstFrameMs(page);
        await waitFor('the service worker to serve the page', () => page.evaluate(async () => {
            await navigator.serviceWorker.ready;
            return true;
        }));
        const warm = [];
        for (let i = 0; i < loads; i += 1) {
            await page.reload();
            warm.push(await firstFrameMs(page));
        }
        const controlled = await page.evaluate(() => Boolean(navigator.serviceWorker.controller));
        await context.close();

        const coldMedian = median(cold);
        figure(`first frame, cold load: ${coldMedian.toFixed(0)} ms after navigation (goal <= ${kGoalMs} ms)`,
            coldMedian <= kGoalMs);
        note(`median of ${loads} loads, each in a new context: ${spread(cold)} ms`);
        const floorMedian = median(floor);
        note(`the floor page (one module clearing a WebGL canvas), cold: ${floorMedian.toFixed(0)} ms, `
            + `median of ${loads}: ${spread(floor)} ms; the game's own part: ${(coldMedian - floorMedian).toFixed(0)} ms`);
        note(`warm (reloaded${controlled ? ', served by the service worker' : ''}): ${median(warm).toFixed(0)} ms, `
            + `median of ${loads}: ${spread(warm)} ms`);
    } finally {
        await chromium.close();
        await server.close();
    }
});
