// The CPU that headless Chromium spends, all its processes together, to show
// the game's title and a late level with light trails, beside floor pages
// that only keep the same pace in WebGL (floor.html): clearing the canvas and
// drawing the title's number of lines in one call for the title (the bare
// clear printed beside it), veiling and copying a framebuffer for the
// trails. The late level also on a 1920 x 1080 monitor, a phone in landscape
// at a device pixel ratio of 3 and a 4K monitor, once its drawing buffer has
// followed the pace for a while, beside a floor that veils and copies a
// buffer of the size it settled on. (The paused game is paused_cpu.mjs's.)
// Each run is a new browser with one page, left to settle, then measured;
// the pages take turns, run after run, so that the machine's other work
// falls on all alike.
//   node page_cpu.mjs --www FOLDER --late-level-www FOLDER --bench-www FOLDER
//                     [--seconds N] [--runs N] [--title-only]
import { launchBrowser } from '../../tests/web/lib/browsers.mjs';
import { waitForState } from '../../tests/web/lib/game_page.mjs';
import { sleep } from '../../tests/web/lib/helpers.mjs';
import { serveFolder } from '../../tests/web/lib/static_server.mjs';
import { count, figure, median, note, runMeasurement } from './figures.mjs';
import { cpuSecondsBetween, cpuTicksOfTree } from './process_tree.mjs';

const kGoalRatio = 1.5;
// The page loads, its service worker keeps the release, the sounds arrive.
const kSettleMs = 5000;

// Runs `measure(page, chromium)` in a new browser with one page showing
// `url` on `viewport` (puppeteer's, if given), once the game runs (`game`).
async function onNewPage(url, { game = true, viewport, settleMs = 0 }, measure) {
    const chromium = await launchBrowser('chromium');
    try {
        const page = await chromium.browser.newPage();
        if (viewport) await page.setViewport(viewport);
        await page.goto(url);
        if (game) await waitForState(page, 'running');
        await sleep(settleMs);
        return await measure(page, chromium);
    } finally {
        await chromium.close();
    }
}

// CPU share of one core, in percent, of a new browser showing `url`, once
// settled; a page that is not the game's is measured as it is. With
// `buffer`, {share, buffer}: the game's drawing buffer at the end too.
async function cpuShare(url, seconds, options = {}) {
    const game = options.game ?? true;
    return onNewPage(url, { settleMs: kSettleMs, ...options }, async (page, chromium) => {
        const root = chromium.browser.process().pid;
        const before = cpuTicksOfTree(root);
        const from = performance.now();
        await sleep(seconds * 1000);
        const used = cpuSecondsBetween(before, cpuTicksOfTree(root));
        const span = (performance.now() - from) / 1000;
        if (game && (await page.evaluate(() => document.body.dataset.state)) !== 'running') {
            throw new Error(`${url} stopped running while measured`);
        }
        const share = (100 * used) / span;
        if (!options.buffer) return share;
        const buffer = await page.evaluate(() => `${document.getElementById('game').width}x${document.getElementById('game').height}`);
        return { share, buffer };
    });
}

// The game's canvas on `viewport`: its size on the page, "WxH".
function canvasShown(url, viewport) {
    return onNewPage(url, { viewport, settleMs: 500 }, (page) => page.evaluate(() => {
        const canvas = document.getElementById('game');
        const box = canvas.getBoundingClientRect();
        return `${Math.round(box.width)}x${Math.round(box.height)}`;
    }));
}

const kScreens = [
    { name: '1920 x 1080 monitor', viewport: { width: 1920, height: 1080, deviceScaleFactor: 1 } },
    { name: 'phone at 3', viewport: { width: 844, height: 390, deviceScaleFactor: 3, isMobile: true, hasTouch: true } },
    { name: '4K monitor', viewport: { width: 3840, height: 2160, deviceScaleFactor: 1 } },
];
// The page starts at the screen's own pixels and steps its drawing buffer
// down, two seconds at a time, where this machine loses the game's pace
// (buffer_pace.mjs measures where it settles): the game on a screen is
// measured once it has followed the pace for a while, and in each run beside
// a floor of the buffer it was at by the end of its measurement.
const kPaceSettleMs = 30000;

await runMeasurement({
    www: { type: 'string' },
    'late-level-www': { type: 'string' },
    'bench-www': { type: 'string' },
    seconds: { type: 'string', default: '20' },
    runs: { type: 'string', default: '3' },
    'title-only': { type: 'boolean', default: false },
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
        const titleOnly = values['title-only'];
        const pages = titleOnly ? [title, titleLines, clear] : [title, titleLines, clear, lateLevel, veilAndCopy];
        const onScreens = [];
        for (const { name, viewport } of titleOnly ? [] : kScreens) {
            const shown = await canvasShown(`${late.url}#late-level`, viewport);
            const onScreen = {
                name: `late level, ${name}`, url: `${late.url}#late-level`, shares: [], buffers: [], shown,
                options: { viewport, settleMs: kPaceSettleMs, buffer: true },
            };
            const floor = { name: `floor: veil and copy at the same buffer, ${name}`, shares: [], options: { game: false, viewport } };
            onScreens.push([onScreen, floor]);
        }
        for (let run = 0; run < runs; run += 1) {
            for (const page of pages) page.shares.push(await cpuShare(page.url, seconds, page.options));
            for (const [onScreen, floor] of onScreens) {
                const { share, buffer } = await cpuShare(onScreen.url, seconds, onScreen.options);
                onScreen.shares.push(share);
                onScreen.buffers.push(buffer);
                const url = `${bench.url}floor.html?buffer=${buffer}&shown=${onScreen.shown}#trails`;
                floor.shares.push(await cpuShare(url, seconds, floor.options));
            }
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
        if (!titleOnly) compare('late level with trails', lateLevel, veilAndCopy);
        for (const [onScreen, floor] of onScreens) {
            compare(`${onScreen.name.replace('late level, ', 'late level with trails on a ')} (drawing buffers ` +
                    `${onScreen.buffers.join(', ')} in its runs, shown ${onScreen.shown})`, onScreen, floor);
        }
        for (const page of [...pages, ...onScreens.flat()]) {
            note(`${page.name}: ${page.shares.map((value) => value.toFixed(1)).join(', ')} % `
                + `(${runs} runs of ${seconds} s, whole process tree)`);
        }
    } finally {
        await Promise.all([game.close(), late.close(), bench.close()]);
    }
});
