// The CPU that headless Chromium spends, all its processes together, to show
// the game's title and a late level with light trails, beside floor pages
// that only keep the same pace in WebGL (floor.html): clearing the canvas and
// drawing the title's number of lines in one call for the title (the bare
// clear printed beside it), veiling and copying a framebuffer for the
// trails. And the late
// level paused with P, beside a blank page: a paused game should cost what
// a page that does nothing costs. The late level also on a 1920 x 1080
// monitor and on a phone in landscape at a device pixel ratio of 3, where
// the page draws at the screen's own pixels, beside a floor that veils and
// copies a drawing buffer of the same size. Each run is a
// new browser with one page, left to settle, then measured; the pages take
// turns, run after run, so that the machine's other work falls on all alike.
//   node page_cpu.mjs --www FOLDER --late-level-www FOLDER --bench-www FOLDER
//                     [--seconds N] [--runs N]
import { launchBrowser } from '../../tests/web/lib/browsers.mjs';
import { probeCounts, waitForState } from '../../tests/web/lib/game_page.mjs';
import { pageProbes } from '../../tests/web/lib/page_probes.mjs';
import { sleep } from '../../tests/web/lib/helpers.mjs';
import { serveFolder } from '../../tests/web/lib/static_server.mjs';
import { count, figure, median, note, runMeasurement } from './figures.mjs';
import { cpuSecondsBetween, cpuTicksOfTree } from './process_tree.mjs';

const kGoalRatio = 1.5;
// The page loads, its service worker keeps the release, the sounds arrive.
const kSettleMs = 5000;

// Runs `measure(page, chromium)` in a new browser with one page showing
// `url` on `viewport` (puppeteer's, if given), with the tests' probes if
// asked, once the game runs (`game`) and `prepare(page)` is done.
async function onNewPage(url, { game = true, viewport, probes = false, prepare = async () => {}, settleMs = 0 },
                         measure) {
    const chromium = await launchBrowser('chromium');
    try {
        const page = await chromium.browser.newPage();
        if (viewport) await page.setViewport(viewport);
        if (probes) await page.evaluateOnNewDocument(pageProbes);
        await page.goto(url);
        if (game) await waitForState(page, 'running');
        await prepare(page);
        await sleep(settleMs);
        return await measure(page, chromium);
    } finally {
        await chromium.close();
    }
}

// CPU share of one core, in percent, of a new browser showing `url`, after
// `prepare(page)`; a page that is not the game's is measured as it is.
async function cpuShare(url, seconds, options = {}) {
    const game = options.game ?? true;
    return onNewPage(url, { ...options, settleMs: kSettleMs }, async (page, chromium) => {
        const root = chromium.browser.process().pid;
        const before = cpuTicksOfTree(root);
        const from = performance.now();
        await sleep(seconds * 1000);
        const used = cpuSecondsBetween(before, cpuTicksOfTree(root));
        const span = (performance.now() - from) / 1000;
        if (game && (await page.evaluate(() => document.body.dataset.state)) !== 'running') {
            throw new Error(`${url} stopped running while measured`);
        }
        return (100 * used) / span;
    });
}

// The game's canvas on `viewport`: its drawing buffer and its size on the
// page, "WxH" each.
function canvasSizes(url, viewport) {
    return onNewPage(url, { viewport, settleMs: 500 }, (page) => page.evaluate(() => {
        const canvas = document.getElementById('game');
        const box = canvas.getBoundingClientRect();
        return { buffer: `${canvas.width}x${canvas.height}`, shown: `${Math.round(box.width)}x${Math.round(box.height)}` };
    }));
}

// The game's frames a second on `viewport`, counted as its timer's callbacks
// (the test's probes, lib/page_probes.mjs): 20 less what each frame's work
// takes, since the next frame waits 50 ms after it.
function framesPerSecond(url, viewport, seconds) {
    return onNewPage(url, { viewport, probes: true, settleMs: kSettleMs }, async (page) => {
        const before = (await probeCounts(page)).callbacks.timeout;
        const from = performance.now();
        await sleep(seconds * 1000);
        const frames = (await probeCounts(page)).callbacks.timeout - before;
        return frames / ((performance.now() - from) / 1000);
    });
}

const kScreens = [
    { name: '1920 x 1080 monitor', viewport: { width: 1920, height: 1080, deviceScaleFactor: 1 } },
    { name: 'phone at 3', viewport: { width: 844, height: 390, deviceScaleFactor: 3, isMobile: true, hasTouch: true } },
    // Past the largest drawing buffer the page makes (1600 x 1200).
    { name: '4K monitor', viewport: { width: 3840, height: 2160, deviceScaleFactor: 1 } },
];
// The game's pace: a frame, then 50 ms. At the largest drawing buffer a
// frame's work may take a tenth of that: 18 frames a second at least.
const kLeastFramesPerSecond = 18;

await runMeasurement({
    www: { type: 'string' },
    'late-level-www': { type: 'string' },
    'bench-www': { type: 'string' },
    seconds: { type: 'string', default: '20' },
    runs: { type: 'string', default: '3' },
}, async (values) => {
    const seconds = count(values.seconds, 'seconds');
    const runs = count(values.runs, 'runs');
    const game = await serveFolder(values.www);
    const late = await serveFolder(values['late-level-www']);
    const bench = await serveFolder(values['bench-www']);
    try {
        const title = { name: 'title', url: game.url, shares: [] };
        const titleLines = {
            name: "floor: the title's lines in one call", url: `${bench.url}floor.html#lines`, shares: [],
        };
        const clear = { name: 'floor: clear', url: `${bench.url}floor.html#clear`, shares: [] };
        const lateLevel = { name: 'late level', url: `${late.url}#late-level`, shares: [] };
        const veilAndCopy = { name: 'floor: veil and copy', url: `${bench.url}floor.html#trails`, shares: [] };
        const paused = {
            name: 'late level, paused', url: `${late.url}#late-level`, shares: [],
            options: { prepare: (page) => page.keyboard.press('p') },
        };
        const blank = { name: 'floor: a blank page', url: 'about:blank', shares: [], options: { game: false } };
        const pages = [title, titleLines, clear, lateLevel, veilAndCopy, paused, blank];
        const onScreens = [];
        for (const { name, viewport } of kScreens) {
            const sizes = await canvasSizes(`${late.url}#late-level`, viewport);
            const onScreen = {
                name: `late level, ${name}`, url: `${late.url}#late-level`, shares: [], options: { viewport }, sizes,
            };
            const floor = {
                name: `floor: veil and copy, ${sizes.buffer}`, shares: [], options: { game: false, viewport },
                url: `${bench.url}floor.html?buffer=${sizes.buffer}&shown=${sizes.shown}#trails`,
            };
            onScreens.push([onScreen, floor]);
            pages.push(onScreen, floor);
        }
        for (let run = 0; run < runs; run += 1) {
            for (const page of pages) page.shares.push(await cpuShare(page.url, seconds, page.options));
        }
        // `reference`, if given, is another floor shown beside the one that counts.
        const compare = (what, page, floor, reference) => {
            const [share, floorShare] = [median(page.shares), median(floor.shares)];
            const ratio = share / floorShare;
            const beside = reference
                ? ` (${reference.name} ${median(reference.shares).toFixed(1)} %, `
                  + `${(share / median(reference.shares)).toFixed(2)}x)`
                : '';
            figure(`browser CPU at the ${what}: ${share.toFixed(1)} % of a core, ${floor.name} `
                + `${floorShare.toFixed(1)} %, ${ratio.toFixed(2)}x (goal <= ${kGoalRatio}x)${beside}`,
                ratio <= kGoalRatio);
        };
        compare('title', title, titleLines, clear);
        compare('late level with trails', lateLevel, veilAndCopy);
        for (const [onScreen, floor] of onScreens) {
            compare(`${onScreen.name.replace('late level, ', 'late level with trails on a ')} (drawing buffer ` +
                    `${onScreen.sizes.buffer}, shown ${onScreen.sizes.shown})`, onScreen, floor);
        }
        const [pausedShare, blankShare] = [median(paused.shares), median(blank.shares)];
        figure(`browser CPU with the game paused: ${pausedShare.toFixed(1)} % of a core, a blank page `
            + `${blankShare.toFixed(1)} %, playing ${median(lateLevel.shares).toFixed(1)} %`,
            pausedShare <= blankShare + 1);
        const cap = kScreens[kScreens.length - 1];
        const pace = await framesPerSecond(`${late.url}#late-level`, cap.viewport, seconds);
        figure(`the late level's pace at the largest drawing buffer (${onScreens[onScreens.length - 1][0].sizes.buffer}, ` +
               `${cap.name}): ${pace.toFixed(1)} frames a second (goal >= ${kLeastFramesPerSecond})`,
               pace >= kLeastFramesPerSecond);
        for (const page of pages) {
            note(`${page.name}: ${page.shares.map((value) => value.toFixed(1)).join(', ')} % `
                + `(${runs} runs of ${seconds} s, whole process tree)`);
        }
    } finally {
        await Promise.all([game.close(), late.close(), bench.close()]);
    }
});
