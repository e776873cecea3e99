// The page on screens of every size and density, read from the canvas as the
// browser shows it, in the screen's own pixels: the drawing buffer is as
// large as the canvas on screen, a line of the tunnel is as
// wide as a pixel of the game and has no in-between shades (a buffer that
// the browser stretches blurs it: measured, 2 to 4 of a column's 3 to 5
// pixels; drawn sharp, none), a drag takes the lane under the finger,
// the line under the canvas and the title's own words speak of taps on a
// touch-only screen and of keys elsewhere, and nothing of the page overflows a small phone.
//
// Chromium plays phones and monitors through its device emulation, Firefox
// runs on a screen of two pixels to the page's one (layout.css.devPixelsPerPx),
// WebKit at its window's own ratio, in its window and a larger one.
import { canvasArea, canvasBox, canvasPicture, gamePoint, kGameHeight, kGameWidth, litShare, spokePoint } from './lib/canvas_picture.mjs';
import { launchBrowser } from './lib/browsers.mjs';
import { afterFrames, afterInput, laneNow, openGame, uncaughtErrors, waitForState } from './lib/game_page.mjs';
import { cutOff, describeCut, isCut } from './lib/layout_facts.mjs';
import { afterPause } from './lib/paused_game.mjs';
import { base64url, replayBytes } from './lib/replay_bytes.mjs';
import { clickOn, refuseClipboard, replayNote } from './lib/replay_page.mjs';
import { waitFor } from './lib/helpers.mjs';
import { check, info } from './lib/report.mjs';
import { runTest } from './lib/run_test.mjs';
import { paceStandIn } from './lib/pace_stand_in.mjs';
import { serveFolder } from './lib/static_server.mjs';
import { tap, touchStart } from './lib/touch.mjs';

const kPhone = { isMobile: true, hasTouch: true };
const kScreens = {
    chromium: [
        { name: 'a phone in portrait', viewport: { width: 390, height: 844, deviceScaleFactor: 3, ...kPhone } },
        { name: 'a phone in landscape', viewport: { width: 844, height: 390, deviceScaleFactor: 3, ...kPhone } },
        // Where a touch screen comes and goes (DevTools' touch emulation, which
        // makes the main pointer coarse), the title's words follow.
        { name: 'a 1920 x 1080 monitor', viewport: { width: 1920, height: 1080, deviceScaleFactor: 1 }, touchComes: true },
        // The most common high-density laptop: 2040 x 1530 of the screen's pixels.
        { name: 'a laptop at 2', viewport: { width: 1280, height: 800, deviceScaleFactor: 2 } },
        { name: 'a small window at 2', viewport: { width: 800, height: 700, deviceScaleFactor: 2 } },
        { name: 'a 4K monitor', viewport: { width: 3840, height: 2160, deviceScaleFactor: 1 } },
    ],
    firefox: [{ name: 'a desktop at 2', viewport: { width: 800, height: 700 } }],
    webkit: [
        { name: 'a desktop at 1', viewport: { width: 800, height: 700 } },
        { name: 'a larger window', viewport: { width: 1200, height: 1000 } },
    ],
};
const kFirefoxRatio = 2;

// What the page shows: the canvas's box and drawing buffer, the screen's
// ratio, the line under the canvas, and whether anything overflows.
async function pageFacts(page) {
    const shown = await page.evaluate(() => {
        const canvas = document.getElementById('game');
        const box = canvas.getBoundingClientRect();
        return {
            ratio: devicePixelRatio,
            box: { width: box.width, height: box.height },
            buffer: { width: canvas.width, height: canvas.height },
            controls: document.getElementById('controls').textContent.replace(/\s+/g, ' ').trim(),
        };
    });
    return { ...shown, ...await cutOff(page) };
}

// Whether the page's drawing buffer is, within a pixel, the one it should
// make for its canvas: {matches, wanted}.
function bufferAgrees(facts) {
    const wanted = expectedBuffer(facts.box, facts.ratio);
    const matches = Math.abs(facts.buffer.width - wanted.width) <= 1 && Math.abs(facts.buffer.height - wanted.height) <= 1;
    return { matches, wanted };
}

// The longest the page may take to fit its canvas and drawing buffer to a
// screen: the browser's next frame or two, which a busy machine may hold up
// for seconds; only a page whose buffer never follows reaches it.
const kSettleMs = 30000;

const sameBox = (a, b) => a.width === b.width && a.height === b.height;

// settledFacts(page, {leaving}): the page's facts once its drawing buffer
// agrees with the canvas's box (a resize reaches the buffer at the browser's
// next rendering step, later on a busy machine) and, given the box of the
// screen before, once the canvas has left that box (the page refits the
// canvas at the browser's next rendering step after the window changes,
// until then old box and old buffer agree); as they are after kSettleMs.
async function settledFacts(page, { leaving = null } = {}) {
    let facts;
    await waitFor('the canvas and its drawing buffer to fit the screen', async () => {
        facts = await pageFacts(page);
        return bufferAgrees(facts).matches && !(leaving && sameBox(facts.box, leaving));
    }, kSettleMs).catch(() => {});
    return facts;
}

// The buffer the page should make for a canvas of `box` CSS pixels at `ratio`.
function expectedBuffer(box, ratio) {
    const width = box.width * ratio;
    const height = box.height * ratio;
    if (width <= kGameWidth || height <= kGameHeight) return { width: kGameWidth, height: kGameHeight };
    return { width, height };
}

// A cross-section of the tunnel's horizontal spoke (angle 0, right of the
// centre, past the title's text and short of the rim), taken in several
// columns of the screen's pixels: how wide the line is (the median over the
// columns), and how many of its pixels are in-between shades (lit, but
// below 85% of the column's brightest; the median over the columns, as
// another line crossing a column brings shades of its own). Columns where
// another line runs along are left out.
function spokeCrossSection(picture) {
    const { width, height, data } = picture;
    const scale = height / kGameHeight;
    const widths = [];
    const shadesPerColumn = [];
    let shades = 0;
    let lit = 0;
    for (let gx = 690; gx <= 735; gx += 5) {
        const x = Math.floor((gx + 0.5) * (width / kGameWidth));
        const value = (y) => {
            const at = (y * width + x) * 4;
            return Math.max(data[at], data[at + 1], data[at + 2]);
        };
        const top = Math.floor(290 * scale);
        const bottom = Math.ceil(310 * scale);
        let peak = 0;
        for (let y = top; y < bottom; ++y) peak = Math.max(peak, value(y));
        if (peak < 20) continue;
        const run = [];
        for (let y = top; y < bottom; ++y) if (value(y) > 0.1 * peak) run.push(value(y));
        if (run.length > 3 * scale + 2) continue;
        widths.push(run.length);
        lit += run.length;
        const columnShades = run.filter((v) => v < 0.85 * peak).length;
        shadesPerColumn.push(columnShades);
        shades += columnShades;
    }
    const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)] ?? 0;
    return { columns: widths.length, width: median(widths), medianShades: median(shadesPerColumn), shades, lit, scale };
}


// The title's two lines under its name, in the game's own lettering
// (src/view/frame.cpp): how to start at y 290 and how to open the settings
// at y 330, each centred, in the name's colour. What each says is told by
// its length in characters, read from the extent of the pixels of that very
// colour in its band (the tunnel's lines cross it in colours of their own;
// a first letter's strokes start 5 pixels in at most, a last one's end at
// 15 of its 20): "tap to start" 12, "click or press space to start" 29,
// "settings by the button below" 28, "press s for settings" 20.
const kTitleWords = {
    taps: { start: 12, settings: 28 },
    keys: { start: 29, settings: 20 },
};
// One screenshot holds the name and both lines, all of one frame: from 100 to
// 700 across, as wide as the widest line and a little more.
const kWordsArea = { x: 100, y: 18, w: 600, h: 336 };
const kWordBands = { name: { top: 20, bottom: 41 }, start: { top: 288, bottom: 312 }, settings: { top: 328, bottom: 352 } };

// The pixels of a band of the area (in game pixels from its top), each as [x, r, g, b].
function* bandPixels({ width, height, data }, { top, bottom }) {
    const scale = height / kWordsArea.h;
    for (let y = Math.floor((top - kWordsArea.y) * scale); y < Math.ceil((bottom - kWordsArea.y) * scale); ++y) {
        for (let x = 0; x < width; ++x) {
            const at = (y * width + x) * 4;
            yield [x, data[at], data[at + 1], data[at + 2]];
        }
    }
}

// The commonest colour of the name's band that is not dark: the title's
// colour in this frame, or null where the frame drew it too dark to tell.
function nameColour(area) {
    const counts = new Map();
    for (const [, r, g, b] of bandPixels(area, kWordBands.name)) {
        if (Math.max(r, g, b) < 60) continue;
        const key = (r << 16) | (g << 8) | b;
        counts.set(key, (counts.get(key) ?? 0) + 1);
    }
    let best = null;
    for (const [key, count] of counts) if (best === null || count > counts.get(best)) best = key;
    return best === null ? null : [best >> 16, (best >> 8) & 255, best & 255];
}

// The characters a line of the title takes, from the pixels of `colour` in its band.
function lineLength(area, band, colour) {
    let [left, right] = [Infinity, -Infinity];
    for (const [x, ...pixel] of bandPixels(area, band)) {
        if (pixel.some((value, c) => Math.abs(value - colour[c]) > 3)) continue;
        left = Math.min(left, x);
        right = Math.max(right, x);
    }
    if (right < left) return 0;
    const extent = ((right + 1 - left) * kWordsArea.w) / area.width;
    return Math.round((extent + 5) / 20);
}

// {start, settings}: the lengths of the title's lines, as read in a frame
// whose colour is bright enough, the same in two such frames in other
// colours; null where no two agree in 20 frames.
async function titleWordsShown(page) {
    let before = null;
    for (let frame = 0; frame < 20; ++frame) {
        if (frame > 0) await afterFrames(page, 1);
        const area = await canvasArea(page, kWordsArea);
        const colour = nameColour(area);
        if (colour === null || String(colour) === String(before?.colour)) continue;
        const now = { colour, start: lineLength(area, kWordBands.start, colour),
                      settings: lineLength(area, kWordBands.settings, colour) };
        if (before && before.start === now.start && before.settings === now.settings) return now;
        before = now;
    }
    return null;
}

const describeWords = (words) =>
    words ? `lines of ${words.start} and ${words.settings} characters` : 'no two frames read alike';

// The main pointer turns to a finger and back, the page still open: the
// title's words turn to taps, then to keys again.
async function titleFollowsTouch(page, name) {
    const devTools = await page.createCDPSession();
    const read = async (enabled) => {
        await devTools.send('Emulation.setTouchEmulationEnabled', { enabled, maxTouchPoints: 5 });
        const wanted = kTitleWords[enabled ? 'taps' : 'keys'];
        let words = null;
        await waitFor(`the title's words for ${enabled ? 'taps' : 'keys'}`, async () => {
            words = await titleWordsShown(page);
            return words?.start === wanted.start && words.settings === wanted.settings;
        }, 60000, 0).catch(() => {});
        return describeWords(words);
    };
    const taps = await read(true);
    const keys = await read(false);
    await devTools.detach();
    check(`${name}: a touch screen that comes turns the title's words to taps (${taps}), and back to keys as it ` +
          `goes (${keys})`, taps === describeWords(kTitleWords.taps) && keys === describeWords(kTitleWords.keys));
}

// Starts play with a tap or a click at the centre, then drags (a finger or
// the mouse) over three spokes, reading the lane from the picture.
async function dragTakesTheLane(page, screen, touch) {
    const at = async (x, y) => gamePoint(await canvasBox(page), x, y);
    const centre = await at(400, 300);
    if (touch) await tap(page, centre.x, centre.y);
    else await page.mouse.click(centre.x, centre.y);
    await afterInput(page);
    const spoke = async (lane) => at(spokePoint(lane).x, spokePoint(lane).y);
    const from = await spoke(3);
    let finger;
    if (touch) {
        finger = await touchStart(page, from.x, from.y);
    } else {
        await page.mouse.move(from.x, from.y);
        await page.mouse.down();
    }
    const lanes = [];
    for (const lane of [4, 11, 8]) {
        const to = await spoke(lane);
        if (touch) await finger.move(to.x, to.y);
        else await page.mouse.move(to.x, to.y, { steps: 4 });
        lanes.push(await laneNow(page, { wanted: lane }));
    }
    if (touch) await finger.end();
    else await page.mouse.up();
    check(`${screen}: a ${touch ? 'finger' : 'mouse'} dragged over spokes 4, 11, 8 takes those lanes (got ${lanes.join(', ')})`,
          lanes.join() === '4,11,8');
}

async function onScreen(browser, url, { name, viewport, touchComes = false }) {
    // Every frame on time, however busy this machine: the buffer stays at the
    // screen's pixels (test_buffer_pace.mjs follows a pace that falls). Never
    // removed: WebKit's pages take it from the test's server, and the service
    // worker keeps the page as that server sent it at the first visit.
    const { page: game, record } = await openGame(browser, url, { viewport, before: [paceStandIn] });
    check(`${name}: the page keeps the test's pace (its stand-in in place)`,
          await game.evaluate(() => Boolean(window.__paceStandIn)));
    const facts = await settledFacts(game);
    const { matches, wanted } = bufferAgrees(facts);
    info(`${name}: ${viewport.width} x ${viewport.height} at ${facts.ratio}: the canvas shows ${facts.box.width} x ` +
         `${facts.box.height}, its drawing buffer ${facts.buffer.width} x ${facts.buffer.height}`);
    check(`${name}: the drawing buffer is the canvas on screen in the screen's pixels, ${Math.round(wanted.width)} x ` +
          `${Math.round(wanted.height)} within a pixel (it is ${facts.buffer.width} x ${facts.buffer.height})`, matches);

    const touchOnly = viewport.hasTouch === true;
    if (touchOnly) {
        check(`${name}: the line under the canvas speaks of taps, not keys ("${facts.controls}")`,
              /tap/i.test(facts.controls) && !/key|space|click|wheel|esc/i.test(facts.controls));
    } else {
        check(`${name}: the line under the canvas speaks of keys ("${facts.controls}")`,
              /Space/.test(facts.controls) && /P: pause/.test(facts.controls));
    }
    const words = await titleWordsShown(game);
    const spoken = kTitleWords[touchOnly ? 'taps' : 'keys'];
    check(`${name}: the title speaks of ${touchOnly ? '"tap to start" and the button below' : 'Space, a click and S'} ` +
          `(${describeWords(words)}, ${spoken.start} and ${spoken.settings} wanted)`,
          words?.start === spoken.start && words.settings === spoken.settings);
    if (touchComes) await titleFollowsTouch(game, name);
    check(`${name}: nothing overflows (${describeCut(facts)})`, !isCut(facts));

    await dragTakesTheLane(game, name, touchOnly);
    // Paused, the picture holds still; the highlight stands on lane 8, far
    // from the spoke measured. The first gesture took the sound note off the
    // line under the canvas, which refits it: the picture is read once the
    // drawing buffer has followed.
    await game.keyboard.press('p');
    await afterPause(game);
    const now = await settledFacts(game);
    const picture = await canvasPicture(game);
    const section = spokeCrossSection(picture);
    const shown = `${picture.width} x ${picture.height} screen pixels (the buffer ${now.buffer.width} x ` +
                  `${now.buffer.height}), ${section.scale.toFixed(3)} to the game's one`;
    info(`${name}: the canvas read as ${shown}; the spoke's cross-section in ${section.columns} columns: ` +
         `${section.width} pixels wide, ${section.shades} of ${section.lit} lit pixels in-between shades, ` +
         `${section.medianShades} in the median column`);
    check(`${name}: the spoke is as wide as a pixel of the game (${section.width} pixels, ` +
          `${Math.floor(section.scale)} to ${Math.ceil(section.scale)} wanted)`,
          section.columns >= 5 && section.width >= Math.floor(section.scale) && section.width <= Math.ceil(section.scale));
    check(`${name}: the spoke is sharp (${section.medianShades} in-between shades in the median column, none wanted)`,
          section.columns >= 5 && section.medianShades === 0);

    const errors = await uncaughtErrors(game, record);
    check(`${name}: no uncaught error (${errors.join(' | ') || 'none'})`, errors.length === 0);
    return game;
}

// The phone turns while the game is paused: the buffer follows, and the
// paused picture is drawn again at once at the new size (a new buffer is blank).
async function phoneTurns(page) {
    const portrait = (await pageFacts(page)).box;
    await page.setViewport({ width: 844, height: 390, deviceScaleFactor: 3, ...kPhone });
    const facts = await settledFacts(page, { leaving: portrait });
    const lit = litShare(await canvasPicture(page));
    check(`turned to landscape while paused: the picture is there (${(lit * 100).toFixed(2)}% of it lit)`, lit > 0.01);
    const { matches, wanted } = bufferAgrees(facts);
    const refitted = !sameBox(facts.box, portrait);
    check(`turned to landscape: the canvas refits (${facts.box.width} x ${facts.box.height}, ${portrait.width} x ` +
          `${portrait.height} before) and the drawing buffer follows, ${Math.round(wanted.width)} x ` +
          `${Math.round(wanted.height)} (it is ${facts.buffer.width} x ${facts.buffer.height})`, refitted && matches);
}

// A screen of 320 x 568, the smallest phone still in use: nothing is cut off.
async function smallestPhone(browser, url) {
    const viewport = { width: 320, height: 568, deviceScaleFactor: 2, ...kPhone };
    // The clipboard refused, for the field with the link to show.
    const { page } = await openGame(browser, url, { viewport, before: [refuseClipboard] });
    const facts = await pageFacts(page);
    info(`320 x 568: the canvas shows ${facts.box.width} x ${facts.box.height}; the line under it: "${facts.controls}"`);
    check(`320 x 568: nothing overflows (${describeCut(facts)})`, !isCut(facts));
    check(`320 x 568: the picture takes the width (${facts.box.width} of 320)`, facts.box.width >= 300);
    // With a best game's replay kept: its buttons, then the link shown to
    // copy and the line about it.
    await page.evaluate((replay) => {
        localStorage.setItem('zelmur-best-score', '50');
        localStorage.setItem('zelmur-best-replay', replay);
    }, base64url(replayBytes({ score: 50 })));
    await page.reload({ waitUntil: 'load' });
    await waitForState(page, 'running');
    const buttons = await cutOff(page);
    await clickOn(page, '#share');
    const note = await waitFor('the line to say where the link went', async () => {
        const now = await replayNote(page);
        return now.shown ? now : null;
    });
    const field = await page.$eval('#share-link', (input) => !input.hidden);
    const shared = await cutOff(page);
    check(`320 x 568 with "Watch best" and "Share": nothing overflows (${describeCut(buttons)}); shared ` +
          `("${note.text}", the field ${field ? 'shown' : 'hidden'}): nothing overflows (${describeCut(shared)})`,
          !isCut(buttons) && field && !isCut(shared));
    // A finger on the page steers: it neither scrolls, bounces, pulls to
    // refresh nor zooms, and the page reaches under a notch, clear of it.
    const style = await page.evaluate(() => {
        const body = getComputedStyle(document.body);
        return {
            overscroll: body.overscrollBehaviorY,
            touch: body.touchAction,
            viewport: document.querySelector('meta[name="viewport"]').content,
        };
    });
    check(`320 x 568: no overscroll (${style.overscroll}), no touch gestures of the browser (${style.touch}), ` +
          `the viewport covers the notch ("${style.viewport}")`,
          style.overscroll === 'none' && style.touch === 'none' && /viewport-fit=cover/.test(style.viewport));
    await page.close();
}

await runTest(async (options) => {
    const server = await serveFolder(options.www);
    const ratio = options.browser === 'firefox' ? kFirefoxRatio : 0;
    const browser = await launchBrowser(options.browser, { devicePixelRatio: ratio });
    try {
        for (const screen of kScreens[options.browser]) {
            const page = await onScreen(browser.browser, server.url, screen);
            if (screen.name === 'a phone in portrait') await phoneTurns(page);
            await page.close();
        }
        if (options.browser === 'chromium') await smallestPhone(browser.browser, server.url);
    } finally {
        await browser.close();
        await server.close();
    }
});
