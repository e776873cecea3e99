// The page for a player who does not see the canvas, or plays by touch, on a
// 390 x 844 phone upright (Chromium's device emulation with touch; Firefox
// in a window of that size, WebKit in one of 450 x 960): the canvas is named for what it
// shows (in Chromium read from the accessibility tree, where its fallback
// text is not), and where nothing is drawn it says why; the canvas takes the
// screen's width with the line of controls under it; every control is
// reached by Tab, shows where the focus is and has a name; every button and
// field is 24 x 24 CSS px at least; and the live region says the game over
// with its score and a new best, the rank the board gives the game, and
// where the shared link went.
//
// The board is a stand-in of the test's own on the page's origin: it hands
// out a seed and ranks whatever is submitted 4th. The game is played until a
// shot is caught (a game without a point is not ranked), then its frames run
// as fast as the browser's timers go to the game over (a stand-in for the
// page's 50 ms frame timer, put in before its scripts). About 20 s a browser.
import { execFile } from 'node:child_process';
import { createServer, request as httpRequest } from 'node:http';
import { promisify } from 'node:util';
import { bestLine, playUntilBest } from './lib/best_play.mjs';
import { boardWhen } from './lib/board_page.mjs';
import { launchBrowser } from './lib/browsers.mjs';
import { startDisplay } from './lib/display.mjs';
import { canvasBox } from './lib/canvas_picture.mjs';
import { openGame, titleAfterInput, uncaughtErrors, waitForState } from './lib/game_page.mjs';
import { waitFor } from './lib/helpers.mjs';
import { cutOff, describeCut, isCut } from './lib/layout_facts.mjs';
import { fastFrames } from './lib/pace_stand_in.mjs';
import { clickOn, refuseClipboard } from './lib/replay_page.mjs';
import { check, info } from './lib/report.mjs';
import { runTest } from './lib/run_test.mjs';
import { serveFolder } from './lib/static_server.mjs';

const kPhone = { width: 390, height: 844 };
const kEmulatedPhone = { ...kPhone, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
// MiniBrowser's window is 447 px wide at the least: an upright window as
// narrow as it goes, twice as tall as wide, as the phone.
const kWebKitPhone = { width: 450, height: 960 };
const kRank = 4;
const kGameId = '0123456789abcdef0123456789abcdef';
// The board's games before the player's: each line a button that watches it.
const kBoardGames = [
    { rank: 1, name: 'first', score: 900, level: 6, id: 'a'.repeat(32) },
    { rank: 2, name: 'second', score: 500, level: 4, id: 'b'.repeat(32) },
];
const kFallback = 'is drawn with WebGL in a canvas';

// A browser whose WebGL is gone, as the page sees it before it draws.
function withoutWebGL() {
    delete window.WebGLRenderingContext;
}

// The page's folder, with a board of the test's own in front of it at
// api/: {url, submitted, close()}. Any name's game is ranked kRank.
async function serveWithBoard(www) {
    const folder = await serveFolder(www);
    const submitted = [];
    const json = (response, status, body) => {
        response.writeHead(status, { 'Content-Type': 'application/json', 'Cache-Control': 'no-store' });
        response.end(JSON.stringify(body));
    };
    const server = createServer((request, response) => {
        const path = new URL(request.url, 'http://localhost').pathname;
        if (path === '/api/board') return json(response, 200, { games: kBoardGames });
        if (path === '/api/games' && request.method === 'POST') {
            const expires = new Date(Date.now() + 600000).toISOString();
            return json(response, 201, { id: kGameId, seed: 12345, expires });
        }
        if (path === `/api/games/${kGameId}/replay` && request.method === 'POST') {
            let body = '';
            request.on('data', (chunk) => { body += chunk; });
            request.on('end', () => {
                submitted.push(body.length);
                json(response, 201, { rank: kRank, score: 1, level: 1 });
            });
            return undefined;
        }
        const forward = httpRequest(`${folder.url.replace(/\/$/, '')}${request.url}`,
                                    { method: request.method, headers: request.headers }, (answer) => {
            response.writeHead(answer.statusCode, answer.headers);
            answer.pipe(response);
        });
        forward.on('error', () => response.destroy());
        request.pipe(forward);
        return undefined;
    });
    await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
    return {
        url: `http://127.0.0.1:${server.address().port}/`,
        submitted,
        close: async () => {
            await new Promise((done) => {
                server.close(() => done());
                server.closeAllConnections();
            });
            await folder.close();
        },
    };
}

const canvasLabel = (page) => page.$eval('#game', (canvas) => ({
    role: canvas.getAttribute('role'),
    label: canvas.getAttribute('aria-label') ?? '',
}));

const spoken = (page) => page.$eval('#announcer', (region) => ({
    text: region.textContent,
    live: region.getAttribute('aria-live'),
    role: region.getAttribute('role'),
}));

// Waits for the live region to say what `wanted` matches: its text.
async function whenSpoken(page, what, wanted, ms = 30000) {
    return waitFor(what, async () => {
        const { text } = await spoken(page);
        return wanted.test(text) ? text : null;
    }, ms, 50);
}

// The canvas as Chromium's accessibility tree has it: {role, name}, and
// whether the fallback text is anywhere in the tree.
async function canvasInTree(page) {
    const session = await page.createCDPSession();
    try {
        const { nodes } = await session.send('Accessibility.getFullAXTree');
        const named = nodes.filter((node) => !node.ignored && /^Zelmur!/.test(node.name?.value ?? ''));
        const canvas = named.find((node) => node.role?.value === 'image') ?? null;
        const fallback = nodes.some((node) => !node.ignored && String(node.name?.value ?? '').includes(kFallback));
        return { role: canvas?.role?.value ?? '', name: canvas?.name?.value ?? '', fallback };
    } finally {
        await session.detach();
    }
}

// The canvas's name as a screen reader meets it: from the tree in Chromium,
// from its attributes elsewhere.
async function canvasName(page, chromium) {
    if (chromium) return canvasInTree(page);
    const { role, label } = await canvasLabel(page);
    return { role: role === 'img' ? 'image' : role ?? '', name: label, fallback: false };
}

// Every control shown in the page: {what, width, height} of its box.
async function controlBoxes(page) {
    return page.evaluate(() => [...document.querySelectorAll('button, input')]
        .filter((element) => !element.hidden && element.getClientRects().length > 0 &&
                (element.checkVisibility?.() ?? true))
        .map((element) => {
            const box = element.getBoundingClientRect();
            return { what: element.id || element.textContent.trim(), width: box.width, height: box.height };
        }));
}

function checkTargets(boxes, when) {
    const small = boxes.filter((box) => box.width < 24 || box.height < 24);
    const shown = boxes.map((box) => `${box.what} ${box.width.toFixed(1)} x ${box.height.toFixed(1)}`).join(', ');
    check(`${when}: every control is 24 x 24 CSS px at least (${shown || 'none shown'})`,
          boxes.length > 0 && small.length === 0);
}

const run = promisify(execFile);

// MiniBrowser's window, on the test's display with no window manager, has
// the keys that WebDriver sends but not the X focus: its page's focus
// matches no :focus-visible rule until the window is given the X focus.
async function focusWindow() {
    const env = { ...process.env, DISPLAY: await startDisplay() };
    const { stdout } = await run('xdotool', ['search', '--onlyvisible', '--name', 'Zelmur!'], { env, timeout: 5000 });
    info(`MiniBrowser's windows: ${stdout.trim().split('\n').join(', ')}`);
    for (const window of stdout.trim().split('\n').filter(Boolean)) {
        await run('xdotool', ['windowfocus', '--sync', window], { env, timeout: 5000 }).catch(() => {});
    }
}

// Tab from the top of the page through every control and round again: each
// one the focus reaches, with its name and whether it shows the focus.
async function tabRound(page, webkit) {
    if (webkit) await focusWindow();
    await page.evaluate(() => document.activeElement?.blur());
    const reached = [];
    for (let step = 0; step < 12; ++step) {
        await page.keyboard.press('Tab');
        const now = await page.evaluate(() => {
            const element = document.activeElement;
            if (!element || element === document.body) return null;
            const style = getComputedStyle(element);
            const labels = [...(element.labels ?? [])].map((label) => label.textContent).join(' ');
            return {
                id: element.id || element.getAttribute('aria-label') || element.tagName.toLowerCase(),
                name: (element.getAttribute('aria-label') || labels || element.textContent).trim(),
                outline: style.outlineStyle !== 'none' && parseFloat(style.outlineWidth) >= 1,
            };
        });
        if (now === null || reached.some((seen) => seen.id === now.id)) break;
        reached.push(now);
    }
    await page.evaluate(() => document.activeElement?.blur());
    return reached;
}

async function phoneLayout(page) {
    return page.evaluate(() => {
        const canvas = document.getElementById('game').getBoundingClientRect();
        const controls = document.getElementById('controls').getBoundingClientRect();
        return { width: innerWidth, ratio: devicePixelRatio, canvas: { width: canvas.width, bottom: canvas.bottom },
                 controlsTop: controls.top };
    });
}

// Where nothing is drawn, the canvas says so and why.
async function undrawn(browser, url, chromium) {
    const { page } = await openGame(browser, url, { before: [withoutWebGL], state: 'unsupported' });
    const { role, name } = await canvasName(page, chromium);
    check(`without WebGL the canvas's name says it is not shown, and why ("${name}", role ${role})`,
          role === 'image' && /not shown/.test(name) && /needs WebGL/.test(name));
    await page.close();
}

async function onPhone(browser, server, { chromium, webkit }) {
    const viewport = chromium ? kEmulatedPhone : webkit ? kWebKitPhone : kPhone;
    const { page, record } = await openGame(browser, server.url, { viewport, before: [fastFrames, refuseClipboard] });
    const region = await spoken(page);
    check(`the live region is polite (aria-live "${region.live}", role "${region.role}") and says nothing yet ` +
          `("${region.text}")`, region.live === 'polite' && region.role === 'status' && region.text === '');
    const title = await canvasName(page, chromium);
    check(`the canvas is an image named for the title ("${title.name}", role ${title.role})` +
          (chromium ? `, its fallback text out of the accessibility tree (${title.fallback ? 'in it' : 'out'})` : ''),
          title.role === 'image' && /title/.test(title.name) && !title.fallback);
    // S opens the settings over the title, and Escape closes them: the canvas
    // says which.
    await page.keyboard.press('s');
    const named = (wanted) => waitFor(`the canvas to be named ${wanted}`, async () => {
        const now = await canvasName(page, chromium);
        return wanted.test(now.name) ? now : null;
    }).catch(async () => canvasName(page, chromium));
    const settings = await named(/settings/);
    await page.keyboard.press('Escape');
    const closed = await named(/title/);
    check(`S: the canvas is named for the settings ("${settings.name}"), Escape: for the title again ` +
          `("${closed.name}")`, /the settings/.test(settings.name) && /title/.test(closed.name));

    const board = await boardWhen(page, 'the board to rank the title',
                                  (shown) => shown.shown && shown.ranked && shown.lines.length === kBoardGames.length);
    info(`the board is shown, its ${board.lines.length} lines, over a title that counts (${board.ranked})`);
    const layout = await phoneLayout(page);
    const cut = await cutOff(page);
    info(`${layout.width} px wide at ${layout.ratio}: the canvas ${layout.canvas.width} wide, its bottom at ` +
         `${layout.canvas.bottom}, the line of controls from ${layout.controlsTop}`);
    // The picture is 4:3 in the screen's whole pixels: short of the width by
    // less than 4 of them.
    const short = (layout.width - layout.canvas.width) * layout.ratio;
    check(`upright, the canvas takes the screen's width (${layout.canvas.width.toFixed(2)} of ${layout.width}, ` +
          `${short.toFixed(1)} screen pixels short) with the line of controls under it, nothing cut (${describeCut(cut)})`,
          short < 4 - 0.01 && layout.controlsTop >= layout.canvas.bottom - 0.5 && !isCut(cut));
    checkTargets(await controlBoxes(page), 'on the title');
    const tabbed = await tabRound(page, webkit);
    const described = tabbed.map((seen) => `${seen.id} "${seen.name}"${seen.outline ? '' : ' (no outline)'}`).join(', ');
    const shownButtons = await page.evaluate(() => [...document.querySelectorAll('#controls button, #board-games button')]
        .filter((button) => !button.hidden && button.getClientRects().length > 0)
        .map((button) => button.id || button.getAttribute('aria-label')));
    check(`Tab reaches every button, the board's lines too (${shownButtons.join(', ')}), each with a name and an outline: ${described}`,
          shownButtons.every((id) => tabbed.some((seen) => seen.id === id)) &&
          tabbed.length > 0 && tabbed.every((seen) => seen.name !== '' && seen.outline));

    // Play until a point is scored, then fast to the game over.
    await page.keyboard.press(' ');
    const bright = await titleAfterInput(page);
    const playing = await canvasName(page, chromium);
    check(`in play the canvas says so ("${playing.name}"; the title's brightest grey ${bright})`, /in play/.test(playing.name));
    await page.keyboard.press('p');
    const paused = await waitFor('the canvas to be named paused', async () => {
        const now = await canvasName(page, chromium);
        return /paused/.test(now.name) ? now : null;
    }).catch(async () => canvasName(page, chromium));
    await page.keyboard.press('p');
    const resumed = await canvasName(page, chromium);
    check(`P: the canvas says the game is paused ("${paused.name}"), P again: in play ("${resumed.name}")`,
          /paused/.test(paused.name) && /in play/.test(resumed.name));
    const { line, ms } = await playUntilBest(page);
    info(`a shot caught ${(ms / 1000).toFixed(1)} s into play: ${line.text}`);
    await page.evaluate(() => { window.__fastFrames.on = true; });
    const started = Date.now();
    const over = await whenSpoken(page, 'the game over to be said', /^Game over/, 60000).catch(() => '');
    await page.evaluate(() => { window.__fastFrames.on = false; });
    const best = (await bestLine(page)).best;
    const afterOver = await canvasName(page, chromium);
    info(`the game over ${((Date.now() - started) / 1000).toFixed(1)} s after the frames went fast`);
    check(`the live region says the game over with its score, a new best: "${over}" (best ${best} shown)`,
          over === `Game over: ${best} ${best === 1 ? 'point' : 'points'}. A new best!`);
    check(`the canvas's name says the game over and its score ("${afterOver.name}")`,
          afterOver.name.includes(`game over, ${best} points`));

    // Submitted to the board, the rank is said.
    await boardWhen(page, 'the board to offer the game', (shown) => shown.offer !== null);
    checkTargets(await controlBoxes(page), 'with the board\'s offer of the game');
    await clickOn(page, '#board-name');
    for (const key of 'tester') await page.keyboard.press(key);
    await page.keyboard.press('Enter');
    const ranked = await whenSpoken(page, 'the rank to be said', /ranked/).catch(() => '');
    check(`the live region says the rank: "${ranked}" (${server.submitted.length} submitted)`,
          ranked === `Your game is ranked ${kRank} on the board.`);

    // The best game's buttons, the link shown where the clipboard refused
    // it, and a replay's own buttons.
    await page.evaluate(() => document.activeElement?.blur());
    await waitFor('the best game\'s buttons', () => page.$eval('#share', (button) => !button.hidden));
    await clickOn(page, '#share');
    const shared = await whenSpoken(page, 'the shared link to be said', /link/).catch(() => '');
    check(`the live region says where the shared link went: "${shared}"`, /link to your best game/.test(shared));
    checkTargets(await controlBoxes(page), 'with the best game kept and its link shown');
    await clickOn(page, '#watch');
    await waitForState(page, 'watching');
    const watching = await canvasName(page, chromium);
    check(`watching, the canvas says a replay plays ("${watching.name}")`, /replay/.test(watching.name));
    checkTargets(await controlBoxes(page), 'watching the replay');
    await page.keyboard.press('Escape');
    await waitForState(page, 'running');

    const errors = await uncaughtErrors(page, record);
    check(`no uncaught error (${errors.join(' | ') || 'none'})`, errors.length === 0);
    const box = await canvasBox(page);
    info(`the canvas at the end: ${box.width} x ${box.height}`);
    await page.close();
}

await runTest(async (options) => {
    const chromium = options.browser === 'chromium';
    const server = await serveWithBoard(options.www);
    const plain = await serveFolder(options.www);
    const browser = await launchBrowser(options.browser);
    try {
        await onPhone(browser.browser, server, { chromium, webkit: options.browser === 'webkit' });
        await undrawn(browser.browser, plain.url, chromium);
    } finally {
        await browser.close();
        await server.close();
        await plain.close();
    }
});
