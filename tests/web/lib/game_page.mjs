// One page of the game, opened with the test's probes attached and with
// everything it does recorded: every request, console errors, uncaught
// errors. The page tells its own state in document.body.dataset.state.
import { canvasPicture, highlightLane, titleBrightness } from './canvas_picture.mjs';
import { pageProbes } from './page_probes.mjs';
import { waitFor } from './helpers.mjs';

// openGame(browser, url, {viewport, before, state, beforeLoad}): {page, record,
// before}, once the page reports `state` ("running" unless told: a link with a
// replay reports "watching"), in a window of `viewport` (puppeteer's) if given.
// `before`: functions that every load of the page runs ahead of its own
// scripts (a stand-in for a browser API); the result's `before` are their
// identifiers, for removeBefore. `beforeLoad()`: runs once those are set, just
// before the page loads.
export async function openGame(browser, url, { viewport, before = [], state = 'running', beforeLoad } = {}) {
    const page = await browser.newPage();
    if (viewport) await page.setViewport(viewport);
    const record = { requests: [], consoleErrors: [], pageErrors: [] };
    page.on('request', (request) => record.requests.push(request.url()));
    page.on('console', (message) => {
        if (message.type() === 'error' && !boardRefused(message)) record.consoleErrors.push(message.text());
    });
    page.on('pageerror', (error) => record.pageErrors.push(String(error?.message ?? error)));
    const identifiers = [];
    for (const script of before) identifiers.push((await page.evaluateOnNewDocument(script)).identifier);
    await page.evaluateOnNewDocument(pageProbes);
    await beforeLoad?.();
    await page.goto(url, { waitUntil: 'load' });
    await waitForState(page, state);
    return { page, record, before: identifiers };
}

// A host that keeps no board of best games answers the page's one request
// for it (api/board) with its 404 page, which Chromium writes to the console
// as an error of its own: not an error of the page's.
function boardRefused(message) {
    return message.text().startsWith('Failed to load resource') &&
        /\/api\/board\?/.test(message.location?.()?.url ?? '');
}

// removeBefore(page, identifiers): the page's later loads run those scripts
// no more. WebKit puts them in every page its test's server serves
// (lib/webkit_page.mjs), so a test removes them before its next page; and
// in the HTML that the service worker keeps at the first visit of an origin,
// so a page that needs others takes a server, an origin, of its own.
export async function removeBefore(page, identifiers) {
    for (const identifier of identifiers) await page.removeScriptToEvaluateOnNewDocument(identifier);
}

export async function pageState(page) {
    return page.evaluate(() => document.body.dataset.state ?? '');
}

// waitForState(page, state): waits for the page to report `state` and for
// its layout to settle (layoutSettled); a page that reports "unsupported"
// instead ends the wait with its message. A page loads and compiles its
// game in a second or two; a machine busy with other tests may take many
// times as long, and only a page that never gets there takes the minute.
export async function waitForState(page, state, ms = 60000) {
    await waitFor(`the page's state "${state}"`, async () => {
        const now = await pageState(page);
        if (now === 'unsupported' && state !== 'unsupported') {
            const text = await page.$eval('#message', (element) => element.textContent);
            throw new Error(`the page says it cannot run here: ${text}`);
        }
        return now === state;
    }, ms);
    await layoutSettled(page);
}

// layoutSettled(page): waits until the canvas keeps its size, its box and its
// drawing buffer, for two of the browser's frames in a row. The page shows a
// state (a launch, a replay begun) and lays out its line of controls in one
// go, but the drawing buffer follows the canvas's new box only on the
// browser's next frame: a size or a picture read before it is of the layout
// that was. The deadline is a minute of frames that never agree. A page
// without the test's probes (WebKit's served by its service worker) is
// taken as it is.
export async function layoutSettled(page, ms = 60000) {
    return page.evaluate((limit) => window.__browserTestProbe?.settled(limit) ?? null, ms);
}

// listen(page, ms): what the page's audio output carried (page_probes.mjs).
export async function listen(page, ms) {
    return page.evaluate((time) => window.__browserTestProbe.listen(time), ms);
}

// The timer callbacks the page has run so far: one for each frame of the
// game, and few others.
export async function timeouts(page) {
    return (await probeCounts(page)).callbacks.timeout;
}

// listenUntilFrame(page, frame): what the page's output carried until its
// `frame`th timer callback, however slowly the machine runs its frames.
export async function listenUntilFrame(page, frame) {
    const limit = frameLimitMs(frame - (await timeouts(page)));
    return page.evaluate((ms, until) => window.__browserTestProbe.listen(ms, until), limit, frame);
}

// listenBetween(page, from, to): what the page played from its `from`th
// timer callback to its `to`th: in the game's frames, 20 a second on a quiet
// machine and as much slower as a busy one makes them, where sounds start and
// decode as slowly.
export async function listenBetween(page, from, to) {
    await untilFrame(page, from);
    return listenUntilFrame(page, to);
}

// musicAfter(page, from): the music after a gesture at the page's `from`th
// timer callback: a second of the game's frames for it to start, then two to
// hear it. `start` moves that second, `listening` says how to listen
// (listenBetween unless told); `fromFrame` tells where listening began.
export async function musicAfter(page, from, { start = 20, listening = listenBetween } = {}) {
    return { ...(await listening(page, from + start, from + start + 40)), fromFrame: start };
}

// musicAfterFirstGesture(page, from, heard, options): the music after the
// first gesture of a page, which starts play, as musicAfter hears it. The
// page decodes its music from that gesture on, which WebKit on a busy machine
// once took longer than those two seconds for: where heard(sound) says they
// carried no music, it is listened for once more, from there to frame 95 of
// play. No later: the cannon's first shot, on frame 101, is loud enough to
// pass for music.
export async function musicAfterFirstGesture(page, from, heard, options = {}) {
    const sound = await musicAfter(page, from, options);
    const again = sound.fromFrame + 40;
    if (heard(sound) || again >= 95) return sound;
    return { ...(await (options.listening ?? listenBetween)(page, from + again, from + 95)), fromFrame: again };
}

// What the page has run and made so far (page_probes.mjs).
export async function probeCounts(page) {
    return page.evaluate(() => {
        const probe = window.__browserTestProbe;
        return {
            callbacks: { ...probe.callbacks },
            contextStates: [...probe.contexts].map((context) => context.state),
            rejections: [...probe.rejections],
            errors: [...probe.errors],
        };
    });
}

// The uncaught errors of a page, whichever way the browser reported them.
export async function uncaughtErrors(page, record) {
    const { rejections, errors } = await probeCounts(page);
    return [...new Set([...record.pageErrors, ...errors, ...rejections])];
}

// afterFrames(page, frames): waits for the page's timers to have run
// `frames` more times (each frame of the game is one, as is any other timer
// of the page), so that the picture shows what came before, however slowly
// the machine runs. Only while the game draws: a paused or hidden game runs
// none.
export async function afterFrames(page, frames = 2) {
    await untilFrame(page, (await timeouts(page)) + frames);
}

// untilFrame(page, frame): waits for the page's `frame`th timer callback.
export async function untilFrame(page, frame) {
    const left = frame - (await timeouts(page));
    await waitFor(`${left} more frames of the game`, async () => (await timeouts(page)) >= frame,
                  frameLimitMs(left), 20);
}

// The longest wait for that many frames: ten times their 50 ms, and 10 s
// more, for a machine busy with other work.
function frameLimitMs(frames) {
    return 10000 + 500 * Math.max(0, frames);
}

// A moment for the game to show what an input did: the frames that take it
// in and draw it, and one more.
export const afterInput = (page) => afterFrames(page, 3);

// afterInputUntil(page, look, settled, frames): what look(page) sees once the
// last input shows, looked at again for up to `frames` more of the game's
// frames while settled() says it is not what the input was to bring: WebKit
// and Firefox on a busy machine have shown a picture some frames behind the
// page. What never comes is still seen, once those frames have gone.
async function afterInputUntil(page, look, settled, frames) {
    await afterInput(page);
    let seen = await look(page);
    for (let left = frames; !settled(seen) && left > 0; left -= 2) {
        await afterFrames(page, 2);
        seen = await look(page);
    }
    return seen;
}

// titleAfterInput(page, frames): the title's brightness once an input that
// starts play has shown; the title is looked for until it goes.
export function titleAfterInput(page, frames = 10) {
    return afterInputUntil(page, (p) => titleBrightness(p), (title) => title < 10, frames);
}

// laneNow(page, {wanted, frames}): the lane the picture highlights once the
// last input shows. Where the input was to take the lane to `wanted`, until
// it shows that lane; a lane the input must keep is read once.
export function laneNow(page, { wanted, frames = 10 } = {}) {
    return afterInputUntil(page, async (p) => highlightLane(await canvasPicture(p)),
                           (lane) => wanted === undefined || lane === wanted, frames);
}

export function round(value, digits = 4) {
    return Number(value.toFixed(digits));
}
