// Gamepads in the browser, through a stand-in for navigator.getGamepads put
// in before the page's scripts (this machine has no pad): the test connects a
// pad, tells the page so with "gamepadconnected", and changes its buttons and
// axes between the page's reads. With the standard mapping, A (button 0) and
// Start (button 9) start play from the title, the stick (axis 0) and the
// d-pad (buttons 14, 15) move the lane one per push the way the arrows do,
// and Start pauses and resumes; a pad without it steers with axis 0, starts
// with button 0, and its button 9 does nothing. The lane is read from the
// picture as in test_input.mjs; the line under the canvas names the pad's
// controls once a pad is seen.
import { launchBrowser } from './lib/browsers.mjs';
import { titleBrightness } from './lib/canvas_picture.mjs';
import { afterFrames, laneNow, openGame, removeBefore, titleAfterInput } from './lib/game_page.mjs';
import { waitFor } from './lib/helpers.mjs';
import {
    afterPause, checkNoErrors, kMovingFrames, kWordPixels, showsPaused, watch, watchDrawsAndWakeLocks,
} from './lib/paused_game.mjs';
import { check, info } from './lib/report.mjs';
import { runTest } from './lib/run_test.mjs';
import { serveFolder } from './lib/static_server.mjs';

const kLanes = 14;
const wrap = (lane) => ((lane % kLanes) + kLanes) % kLanes;
const kPadHelp = ' · pad: A start · stick or d-pad: steer · Start: pause';
// In the standard mapping (and, on a pad without it, what the page must leave alone).
const kA = 0;
const kStart = 9;
const kLeft = 14;
const kRight = 15;

// The stand-in: navigator.getGamepads gives copies of the test's pads, as
// the browser gives snapshots, and counts its calls, so that the test knows
// when the page has read a change.
function padStandIn() {
    const pads = [];
    let reads = 0;
    const snapshot = (pad) => ({
        id: pad.id,
        index: pad.index,
        connected: true,
        mapping: pad.mapping,
        timestamp: performance.now(),
        axes: [...pad.axes],
        buttons: pad.buttons.map((down) => ({ pressed: down, touched: down, value: down ? 1 : 0 })),
    });
    Object.defineProperty(navigator, 'getGamepads', {
        configurable: true,
        value: () => {
            reads += 1;
            return [0, 1, 2, 3].map((index) => (pads[index] ? snapshot(pads[index]) : null));
        },
    });
    Object.defineProperty(window, '__testPads', {
        value: {
            connect(mapping) {
                pads[0] = { id: 'test pad', index: 0, mapping, axes: [0, 0, 0, 0], buttons: new Array(17).fill(false) };
                const event = new Event('gamepadconnected');
                Object.defineProperty(event, 'gamepad', { value: snapshot(pads[0]) });
                window.dispatchEvent(event);
                return reads;
            },
            // set({axis, buttons: {number: down}}): the pad's stick and buttons.
            set({ axis, buttons = {} }) {
                if (axis !== undefined) pads[0].axes[0] = axis;
                for (const [button, down] of Object.entries(buttons)) pads[0].buttons[button] = down;
                return reads;
            },
            reads: () => reads,
        },
    });
}

// Waits for the page to read the pad after `before` reads.
async function readAfter(page, before) {
    await waitFor('the page to read the pad', async () =>
        (await page.evaluate(() => window.__testPads.reads())) > before, 10000, 20);
}

async function connect(page, mapping) {
    await readAfter(page, await page.evaluate((kind) => window.__testPads.connect(kind), mapping));
}

async function setPad(page, change) {
    await readAfter(page, await page.evaluate((what) => window.__testPads.set(what), change));
}

async function press(page, button) {
    await setPad(page, { buttons: { [button]: true } });
    await setPad(page, { buttons: { [button]: false } });
}


async function helpLine(page) {
    return page.$eval('#help', (element) => element.textContent);
}

// Opens the game with the stand-in and connects one pad of that mapping: the
// line under the canvas names the pad's controls once it is seen, not before.
async function openWithPad(browser, url, mapping) {
    const opened = await openGame(browser, url, { before: [padStandIn] });
    const { page } = opened;
    await watchDrawsAndWakeLocks(page);
    const before = await helpLine(page);
    await connect(page, mapping);
    const after = await waitFor('the pad in the line under the canvas', async () => {
        const line = await helpLine(page);
        return line.includes(kPadHelp) ? line : null;
    }, 5000).catch(() => helpLine(page));
    const tail = (line) => `"…${line.slice(-70)}"`;
    check(`${mapping || 'no'} mapping: the line under the canvas names the pad once it is seen ` +
          `(${tail(before)}, then ${tail(after)})`, !before.includes('pad') && after.includes(kPadHelp));
    return opened;
}

async function closeGame(opened) {
    await removeBefore(opened.page, opened.before);
    await opened.page.close();
}

async function checkStarts(page, what, starts) {
    let title;
    if (starts) {
        title = await titleAfterInput(page);
    } else {
        await afterFrames(page);
        title = await titleBrightness(page);
    }
    check(`${what} ${starts ? 'starts play' : 'leaves the title'} (the title's brightest grey ${title})`,
          starts ? title < 10 : title > 30);
}

// Each step changes the pad and names the lane it must leave, from the
// lane at the start of the case; +1 is the way Right moves.
const kSteering = [
    { name: 'the stick pushed right, held, back, and again', steps: [
        [{ axis: 0.6 }, 1], [{ axis: 1 }, 1], [{ axis: 0 }, 1], [{ axis: 0.6 }, 2], [{ axis: 0 }, 2]] },
    { name: 'the stick pushed left and back', steps: [[{ axis: -0.6 }, -1], [{ axis: 0 }, -1]] },
    { name: 'the stick at rest off the middle, or short of a push', steps: [
        [{ axis: 0.15 }, 0], [{ axis: -0.15 }, 0], [{ axis: 0.45 }, 0], [{ axis: -0.45 }, 0], [{ axis: 0 }, 0]] },
    { name: 'the stick back only to 40 is still the same push; back to 20 it may push again', steps: [
        [{ axis: 0.6 }, 1], [{ axis: 0.4 }, 1], [{ axis: 0.6 }, 1], [{ axis: 0.2 }, 1], [{ axis: 0.6 }, 2],
        [{ axis: 0 }, 2]] },
    { name: 'the d-pad right, then left', steps: [
        [{ buttons: { [kRight]: true } }, 1], [{ buttons: { [kRight]: false } }, 1],
        [{ buttons: { [kLeft]: true } }, 0], [{ buttons: { [kLeft]: false } }, 0]] },
    { name: 'the d-pad from right straight to left', steps: [
        [{ buttons: { [kRight]: true } }, 1], [{ buttons: { [kRight]: false, [kLeft]: true } }, 0],
        [{ buttons: { [kLeft]: false } }, 0]] },
];

// A game without a catch ends after some 600 frames, half a minute; the
// cases after the first may find the title back where the machine is busy
// and the test's steps slow: A starts another game. Before a steering case
// one look is enough (`looks`): a title that happens to be dark then fails
// the case, which steers() tries again, looking as long as elsewhere.
async function inPlay(page, looks = 5) {
    if ((await titleBrightness(page, looks)) <= 30) return;
    info('the game had ended, as a game without catches does: A starts another');
    await press(page, kA);
    await afterFrames(page);
}

async function steers(page, { name, steps }, again = true) {
    await inPlay(page, again ? 1 : 5);
    const start = await laneNow(page);
    const seen = [];
    let ok = start >= 0;
    let previous = 0;
    for (const [change, offset] of steps) {
        await setPad(page, change);
        // A step that moves the lane is looked for until it shows; one that
        // keeps it is read once.
        const lane = await laneNow(page, offset === previous ? {} : { wanted: wrap(start + offset) });
        previous = offset;
        seen.push(lane);
        ok &&= lane === wrap(start + offset);
    }
    if (!ok && again && (await titleBrightness(page)) > 30) {
        info(`${name}: the game ended during the case (lane ${start}, then ${seen.join(', ')}): once more in a new game`);
        await steers(page, { name, steps }, false);
        return;
    }
    const wanted = steps.map(([, offset]) => wrap(start + offset));
    check(`${name}: lane ${start}, then ${seen.join(', ')} (${wanted.join(', ')} wanted)`, ok);
}

async function checkPausedPicture(page, when, paused) {
    await (paused ? afterPause(page) : afterFrames(page, 3));
    const seen = await watch(page, 1000, paused ? { firstShows: showsPaused } : { frames: kMovingFrames });
    check(`${when}: ${paused ? 'paused: the picture holds with "paused"' : 'playing: the picture moves, no "paused"'} ` +
          `(${seen.changed} pixels changed in 1 s and ${seen.frames} frames, ${seen.word} white pixels of the word)`,
          paused ? seen.changed === 0 && seen.word >= kWordPixels : seen.changed > 100 && seen.word < kWordPixels / 2);
}

// The standard mapping: each start button on a page of its own; on A's page
// the steering and the pause.
async function standardPad(browser, url, { name, button }) {
    const opened = await openWithPad(browser, url, 'standard');
    const { page, record } = opened;
    await press(page, button);
    await checkStarts(page, `standard mapping: ${name} on the title`, true);
    if (button === kA) {
        // The pauses first, while the game that A started is young: Start on
        // a game that has just ended starts another instead, and a busy
        // machine once ended it between the look and the press.
        for (const [resumeName, resume] of [['Start', kStart], ['A', kA]]) {
            await inPlay(page);
            await press(page, kStart);
            await checkPausedPicture(page, `Start pressed, to be resumed by ${resumeName}`, true);
            await press(page, resume);
            await checkPausedPicture(page, `then ${resumeName} pressed`, false);
        }
        for (const steering of kSteering) await steers(page, steering);
    }
    await checkNoErrors(page, record, `standard mapping, ${name}`);
    await closeGame(opened);
}

// No standard mapping: only axis 0 and button 0 count.
async function otherPad(browser, url) {
    const opened = await openWithPad(browser, url, '');
    const { page, record } = opened;
    await press(page, kStart);
    await checkStarts(page, 'no mapping: button 9 on the title', false);
    await press(page, kA);
    await checkStarts(page, 'no mapping: button 0 on the title', true);
    await steers(page, { name: 'no mapping: axis 0 pushed right and back, then left and back', steps: [
        [{ axis: 0.6 }, 1], [{ axis: 0 }, 1], [{ axis: -0.6 }, 0], [{ axis: 0 }, 0]] });
    await steers(page, { name: 'no mapping: buttons 14 and 15 do not steer', steps: [
        [{ buttons: { [kRight]: true } }, 0], [{ buttons: { [kRight]: false, [kLeft]: true } }, 0],
        [{ buttons: { [kLeft]: false } }, 0]] });
    await press(page, kStart);
    await checkPausedPicture(page, 'no mapping: button 9 in play', false);
    await checkNoErrors(page, record, 'no mapping');
    await closeGame(opened);
}

// Each page on a server, and so an origin, of its own: WebKit takes the
// stand-in from the test's server in the page's HTML, and a later visit of
// the same origin gets the HTML that the service worker kept from the first.
async function onItsOwnServer(www, run) {
    const server = await serveFolder(www);
    try {
        await run(server.url);
    } finally {
        await server.close();
    }
}

await runTest(async (options) => {
    const browser = await launchBrowser(options.browser);
    try {
        for (const start of [{ name: 'A (button 0)', button: kA }, { name: 'Start (button 9)', button: kStart }]) {
            await onItsOwnServer(options.www, (url) => standardPad(browser.browser, url, start));
        }
        await onItsOwnServer(options.www, (url) => otherPad(browser.browser, url));
    } finally {
        await browser.close();
    }
});
