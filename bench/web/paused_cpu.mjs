// The CPU that each browser spends, all its processes together, on the game
// paused with P at a late level, beside the same browser showing a blank
// page: a paused game should cost what a page that does nothing costs, in
// Chromium (headless), Firefox (headed on a private Xvfb) and WebKit's
// MiniBrowser (likewise, under WebKitWebDriver), each as the browser tests
// launch it. Each run is a new browser with one page, left to settle, then
// measured; the pages take turns, run after run, so that the machine's
// other work falls on all alike. The game paused is measured twice: as it
// is, and once it has been behind another tab and in front again, which
// Chromium takes as a cue to read the pads again for a page that ever asked
// for them. A paused game runs no timer of its own: one that ran a frame
// while measured was not paused, and the run stops.
//   node paused_cpu.mjs --late-level-www FOLDER [--browsers chromium,firefox,webkit]
//                       [--seconds N] [--runs N]
import { kBrowsers, launchBrowser } from '../../tests/web/lib/browsers.mjs';
import { openGame, timeouts } from '../../tests/web/lib/game_page.mjs';
import { sleep, waitFor } from '../../tests/web/lib/helpers.mjs';
import { serveFolder } from '../../tests/web/lib/static_server.mjs';
import { count, figure, median, note, runMeasurement } from './figures.mjs';
import { cpuSecondsBetween, cpuTicksOfTree } from './process_tree.mjs';

// Within a point of a core of the blank page's share.
const kGoalPoints = 1;
// The page loads, its service worker keeps the release, the sounds arrive,
// and what the pause let go of has gone.
const kSettleMs = 5000;
const kNames = { chromium: 'Chromium', firefox: 'Firefox', webkit: 'WebKit' };

async function visibility(page, wanted) {
    await waitFor(`the page ${wanted}`, async () => (await page.evaluate(() => document.visibilityState)) === wanted);
}

// Another tab in front of the page, closed again.
async function hideAndShow(browser, page) {
    const other = await browser.newPage();
    await other.bringToFront();
    await visibility(page, 'hidden');
    await other.close();
    await page.bringToFront();
    await visibility(page, 'visible');
}

// CPU share of one core, in percent, of a new `name` browser showing the
// game at `url` paused, also hidden and shown again if asked, or a blank page.
async function cpuShare(name, url, seconds, { paused = false, hidden = false }) {
    const browser = await launchBrowser(name);
    try {
        let page;
        if (paused) {
            ({ page } = await openGame(browser.browser, url));
            await page.keyboard.press('p');
            if (hidden) await hideAndShow(browser.browser, page);
        } else {
            page = await browser.browser.newPage();
            await page.goto('about:blank');
        }
        await sleep(kSettleMs);
        const frames = paused ? await timeouts(page) : 0;
        const root = browser.browser.process().pid;
        const before = cpuTicksOfTree(root);
        const from = performance.now();
        await sleep(seconds * 1000);
        const used = cpuSecondsBetween(before, cpuTicksOfTree(root));
        const span = (performance.now() - from) / 1000;
        if (paused && (await timeouts(page)) !== frames) throw new Error(`the game in ${name} ran frames while paused`);
        return (100 * used) / span;
    } finally {
        await browser.close();
    }
}

await runMeasurement({
    'late-level-www': { type: 'string' },
    browsers: { type: 'string', default: kBrowsers.join(',') },
    seconds: { type: 'string', default: '15' },
    runs: { type: 'string', default: '3' },
}, async (values) => {
    const seconds = count(values.seconds, 'seconds');
    const runs = count(values.runs, 'runs');
    const browsers = values.browsers.split(',');
    for (const name of browsers) if (!kBrowsers.includes(name)) throw new Error(`unknown browser "${name}"`);
    const late = await serveFolder(values['late-level-www']);
    try {
        const url = `${late.url}#late-level`;
        const kinds = {
            paused: { paused: true },
            'paused, hidden and shown again': { paused: true, hidden: true },
            blank: {},
        };
        const shares = Object.fromEntries(browsers.map((name) =>
            [name, Object.fromEntries(Object.keys(kinds).map((kind) => [kind, []]))]));
        for (let run = 0; run < runs; run += 1) {
            for (const name of browsers) {
                for (const [kind, how] of Object.entries(kinds)) {
                    shares[name][kind].push(await cpuShare(name, how.paused ? url : 'about:blank', seconds, how));
                }
            }
        }
        for (const name of browsers) {
            const [paused, shown, blank] = Object.keys(kinds).map((kind) => median(shares[name][kind]));
            figure(`browser CPU with the game paused in ${kNames[name]}: ${paused.toFixed(1)} % of a core, ` +
                   `${shown.toFixed(1)} % once hidden and shown again, a blank page ${blank.toFixed(1)} % ` +
                   `(goal <= the blank page's + ${kGoalPoints} %)`, Math.max(paused, shown) <= blank + kGoalPoints);
        }
        for (const name of browsers) {
            const list = (values) => values.map((value) => value.toFixed(1)).join(', ');
            note(`${kNames[name]}: ${Object.keys(kinds).map((kind) => `${kind} ${list(shares[name][kind])} %`).join('; ')} ` +
                 `(${runs} runs of ${seconds} s, whole process tree)`);
        }
    } finally {
        await late.close();
    }
});
