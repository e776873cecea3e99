// The CPU that headless Chromium spends, all its processes together, to show
// the game's title and a late level with light trails, beside floor pages
// that only keep the same pace in WebGL (floor.html): clearing the canvas for
// the title, veiling and copying a framebuffer for the trails. And the late
// level paused with P, beside a blank page: a paused game should cost what
// a page that does nothing costs. Each run is a
// new browser with one page, left to settle, then measured; the pages take
// turns, run after run, so that the machine's other work falls on all alike.
//   node page_cpu.mjs --www FOLDER --late-level-www FOLDER --bench-www FOLDER
//                     [--seconds N] [--runs N]
import { launchBrowser } from '../../tests/web/lib/browsers.mjs';
import { waitForState } from '../../tests/web/lib/game_page.mjs';
import { sleep } from '../../tests/web/lib/helpers.mjs';
import { serveFolder } from '../../tests/web/lib/static_server.mjs';
import { count, figure, median, note, runMeasurement } from './figures.mjs';
import { cpuSecondsBetween, cpuTicksOfTree } from './process_tree.mjs';

const kGoalRatio = 1.5;
// The page loads, its service worker keeps the release, the sounds arrive.
const kSettleMs = 5000;

// CPU share of one core, in percent, of a new browser showing `url`, after
// `prepare(page)`; a page that is not the game's is measured as it is.
async function cpuShare(url, seconds, { game = true, prepare = async () => {} } = {}) {
    const chromium = await launchBrowser('chromium');
    try {
        const page = await chromium.browser.newPage();
        await page.goto(url);
        if (game) await waitForState(page, 'running');
        await prepare(page);
        await sleep(kSettleMs);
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
    } finally {
        await chromium.close();
    }
}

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
        const clear = { name: 'floor: clear', url: `${bench.url}floor.html#clear`, shares: [] };
        const lateLevel = { name: 'late level', url: `${late.url}#late-level`, shares: [] };
        const veilAndCopy = { name: 'floor: veil and copy', url: `${bench.url}floor.html#trails`, shares: [] };
        const paused = {
            name: 'late level, paused', url: `${late.url}#late-level`, shares: [],
            options: { prepare: (page) => page.keyboard.press('p') },
        };
        const blank = { name: 'floor: a blank page', url: 'about:blank', shares: [], options: { game: false } };
        const pages = [title, clear, lateLevel, veilAndCopy, paused, blank];
        for (let run = 0; run < runs; run += 1) {
            for (const page of pages) page.shares.push(await cpuShare(page.url, seconds, page.options));
        }
        const compare = (what, page, floor) => {
            const [share, floorShare] = [median(page.shares), median(floor.shares)];
            const ratio = share / floorShare;
            figure(`browser CPU at the ${what}: ${share.toFixed(1)} % of a core, ${floor.name} `
                + `${floorShare.toFixed(1)} %, ${ratio.toFixed(2)}x (goal <= ${kGoalRatio}x)`, ratio <= kGoalRatio);
        };
        compare('title', title, clear);
        compare('late level with trails', lateLevel, veilAndCopy);
        const [pausedShare, blankShare] = [median(paused.shares), median(blank.shares)];
        figure(`browser CPU with the game paused: ${pausedShare.toFixed(1)} % of a core, a blank page `
            + `${blankShare.toFixed(1)} %, playing ${median(lateLevel.shares).toFixed(1)} %`,
            pausedShare <= blankShare + 1);
        for (const page of pages) {
            note(`${page.name}: ${page.shares.map((value) => value.toFixed(1)).join(', ')} % `
                + `(${runs} runs of ${seconds} s, whole process tree)`);
        }
    } finally {
        await Promise.all([game.close(), late.close(), bench.close()]);
    }
});
