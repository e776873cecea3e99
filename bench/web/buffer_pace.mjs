// The drawing buffer the page settles on, and the pace it keeps there, at a
// late level with light trails, on three screens, in headless Chromium (on
// this machine its software renderer, which draws every pixel on the
// processor): the page starts at the screen's own pixels and steps down
// while it loses the game's pace. Counted: the steps in the first minute of
// play, where the page finds its size, and in the minutes after it, where a
// settled page takes none; the frames a second shown once settled; and the
// title's buffer on the same screens, which no step ever changes.
//   node buffer_pace.mjs --www FOLDER --late-level-www FOLDER [--minutes N]
//     --minutes  the settled span measured after the first minute (1)
import { launchBrowser } from '../../tests/web/lib/browsers.mjs';
import { bufferSteps, recordBufferSteps } from '../../tests/web/lib/buffer_steps.mjs';
import { probeCounts, waitForState } from '../../tests/web/lib/game_page.mjs';
import { pageProbes } from '../../tests/web/lib/page_probes.mjs';
import { sleep } from '../../tests/web/lib/helpers.mjs';
import { serveFolder } from '../../tests/web/lib/static_server.mjs';
import { count, figure, note, runMeasurement } from './figures.mjs';

const kScreens = [
    { name: 'a laptop at 2 (1280 x 800)', viewport: { width: 1280, height: 800, deviceScaleFactor: 2 } },
    { name: 'a 1920 x 1080 monitor', viewport: { width: 1920, height: 1080, deviceScaleFactor: 1 } },
    { name: 'a 4K monitor (3840 x 2160)', viewport: { width: 3840, height: 2160, deviceScaleFactor: 1 } },
];
// The page's own threshold (page_pace.js): fewer frames a second is a pace lost.
const kLeastPace = 19;
const kSettlingMs = 60000;

// A new browser showing `url` on `viewport`, with the tests' probes, running.
async function onNewPage(url, viewport, measure) {
    const chromium = await launchBrowser('chromium');
    try {
        const page = await chromium.browser.newPage();
        await page.setViewport(viewport);
        await page.evaluateOnNewDocument(pageProbes);
        await page.goto(url);
        await waitForState(page, 'running');
        return await measure(page);
    } finally {
        await chromium.close();
    }
}

const canvasFacts = (page) => page.evaluate(() => {
    const canvas = document.getElementById('game');
    const box = canvas.getBoundingClientRect();
    return {
        buffer: `${canvas.width}x${canvas.height}`,
        width: canvas.width,
        screenWidth: Math.round(box.width * devicePixelRatio),
        screen: `${Math.round(box.width * devicePixelRatio)}x${Math.round(box.height * devicePixelRatio)}`,
    };
});

// The late level on `viewport`: its screen, the steps of the first minute and
// of the settled span, the buffer settled on and its frames a second.
function lateLevel(url, viewport, settledMs) {
    return onNewPage(url, viewport, async (page) => {
        const start = await canvasFacts(page);
        await recordBufferSteps(page);
        await sleep(kSettlingMs);
        const settling = await bufferSteps(page);
        const before = (await probeCounts(page)).callbacks.timeout;
        const from = performance.now();
        await sleep(settledMs);
        const frames = (await probeCounts(page)).callbacks.timeout - before;
        const pace = frames / ((performance.now() - from) / 1000);
        const settled = (await bufferSteps(page)).slice(settling.length);
        return { start, settling, settled, end: await canvasFacts(page), pace };
    });
}

await runMeasurement({
    www: { type: 'string' },
    'late-level-www': { type: 'string' },
    minutes: { type: 'string', default: '1' },
}, async (values) => {
    const settledMs = count(values.minutes, 'minutes') * 60000;
    const game = await serveFolder(values.www);
    const late = await serveFolder(values['late-level-www']);
    try {
        for (const { name, viewport } of kScreens) {
            const title = await onNewPage(game.url, viewport, async (page) => {
                await sleep(3000);
                return canvasFacts(page);
            });
            const run = await lateLevel(`${late.url}#late-level`, viewport, settledMs);
            const share = run.end.width / run.end.screenWidth;
            const sizes = run.settling.map((step) => `${step.size} at ${(step.at / 1000).toFixed(1)} s`).join(', ');
            note(`${name}: the screen's pixels ${run.start.screen}; the title's buffer ${title.buffer}; ` +
                 `the late level started at ${run.start.buffer}, steps in its first minute: ${sizes || 'none'}`);
            figure(`late level with trails on ${name}: settled on ${run.end.buffer} (${(100 * share).toFixed(0)} % of the ` +
                   `screen's side), ${run.pace.toFixed(1)} frames a second (goal >= ${kLeastPace}, or the picture's ` +
                   `800x600), ${run.settled.length} steps in the ${settledMs / 60000} settled minutes (goal 0)`,
                   run.settled.length === 0 && (run.pace >= kLeastPace || run.end.buffer === '800x600'));
        }
    } finally {
        await Promise.all([game.close(), late.close()]);
    }
});
