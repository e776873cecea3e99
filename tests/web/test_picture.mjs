// The desktop and the browser draw the same display lists alike: a seeded
// game's frames are recorded once (tests/picture/record_frames.cpp), drawn
// off-screen by the desktop's FrameCanvas in a window on a virtual display
// and by the web platform's WebGlCanvas in the test page
// (tests/picture/replay_page), and the two pictures are compared pixel for
// pixel: the title screen, and a late level whose light trails carry forty
// frames of fading past.
import { execFile } from 'node:child_process';
import { existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { promisify } from 'node:util';
import { launchBrowser } from './lib/browsers.mjs';
import { canvasPicture, pictureDifference, unmatchedPixels } from './lib/canvas_picture.mjs';
import { startDisplay } from './lib/display.mjs';
import { waitFor, scratch } from './lib/helpers.mjs';
import { decodePng, encodePng } from './lib/png.mjs';
import { check, info } from './lib/report.mjs';
import { runTest } from './lib/run_test.mjs';
import { serveFolder } from './lib/static_server.mjs';

const run = promisify(execFile);

const kScenes = [
    { name: 'title', frames: 5 },
    { name: 'late', frames: 40 },
];

async function record(recorder, display, { name, frames }) {
    const lists = join(scratch, `${name}.zdl`);
    const picture = join(scratch, `${name}-desktop.png`);
    await run(recorder, [name, String(frames), lists, picture], { env: { ...process.env, DISPLAY: display },
                                                                   timeout: 60000 });
    return { lists: readFileSync(lists), desktop: decodePng(readFileSync(picture)) };
}

// The share of pixels that are not black: a picture with nothing on it
// agrees with any other empty one.
function litShare({ width, height, data }) {
    let lit = 0;
    for (let p = 0; p < width * height; ++p) {
        if (Math.max(data[p * 4], data[p * 4 + 1], data[p * 4 + 2]) > 8) lit += 1;
    }
    return lit / (width * height);
}

// A picture where the two differ: white where a channel differs by more than `fuzz`.
function differenceMask(a, b, fuzz) {
    const data = new Uint8Array(a.width * a.height * 4);
    for (let p = 0; p < a.width * a.height; ++p) {
        let most = 0;
        for (let c = 0; c < 3; ++c) most = Math.max(most, Math.abs(a.data[p * 4 + c] - b.data[p * 4 + c]));
        data.fill(most > fuzz ? 255 : 0, p * 4, p * 4 + 3);
        data[p * 4 + 3] = 255;
    }
    return { width: a.width, height: a.height, data };
}

// GL lets rasterisers differ by a pixel where a line's edge falls between
// two rows (SwiftShader in Chromium and the desktop's Mesa do), and blending
// rounds differently, which forty faded frames add up. So the pictures
// agree when few pixels differ by more than kFuzz of 255 in place, and fewer
// still find no such pixel in the other picture within one pixel of their
// place. Measured: Chromium, title 0.081% and 8 pixels, late 0.347% and 275
// pixels; Firefox and WebKit, which draw with the desktop's Mesa, not one
// pixel. The limits are about twice to five times that, and below what a
// fault gives: circles left out make 60 (title) and 640 to 820 (late)
// unmatched pixels, a veil 20 steps too opaque 4.7% and 19,600.
const kFuzz = 16;
const kMostDiffering = { title: 0.005, late: 0.01 };
const kMostUnmatched = { title: 40, late: 550 };

const percent = (share) => `${(share * 100).toFixed(3)}%`;

await runTest(async (options) => {
    for (const [what, path] of [['the recorded frames\' page', join(options.testWww, 'index.html')],
                                ['the recorder', options.recorder]]) {
        if (!path || !existsSync(path)) {
            throw new Error(`${what} is missing (${path || 'not given'}): the web build makes the page with ` +
                            'ZELMUR_WEB_TESTS=ON, the native build the recorder');
        }
    }
    const display = await startDisplay();
    const recorded = [];
    for (const scene of kScenes) recorded.push({ ...scene, ...(await record(options.recorder, display, scene)) });
    const extra = Object.fromEntries(recorded.map(({ name, lists }) => [`${name}.zdl`, lists]));
    const server = await serveFolder(options.testWww, { extra });
    const browser = await launchBrowser(options.browser);
    const kept = join(dirname(options.recorder), 'pictures');
    try {
        for (const { name, frames, desktop, lists } of recorded) {
            const page = await browser.browser.newPage();
            await page.goto(`${server.url}index.html?frames=${name}.zdl`, { waitUntil: 'load' });
            await waitFor(`the ${name} frames to be drawn`, async () => {
                const state = await page.evaluate(() => document.body.dataset.state);
                if (state === 'failed') {
                    throw new Error(`the page could not draw them: ${await page.$eval('#message', (m) => m.textContent)}`);
                }
                return state === 'done';
            }, 30000);
            const browserPicture = await canvasPicture(page);
            await page.close();

            info(`${name}: ${frames} frames, ${lists.length} bytes of display lists; lit pixels: desktop ` +
                 `${percent(litShare(desktop))}, browser ${percent(litShare(browserPicture))}`);
            const exact = pictureDifference(desktop, browserPicture, 0);
            const near = pictureDifference(desktop, browserPicture, kFuzz);
            const unmatched = unmatchedPixels(desktop, browserPicture, kFuzz);
            info(`${name}: ${exact.differing} pixels differ at all (${percent(exact.share)}), largest difference ${exact.largest} of 255`);
            const inPlace = check(`${name}: ${near.differing} pixels (${percent(near.share)}) differ by more than ${kFuzz}/255 ` +
                                  `in place, at most ${percent(kMostDiffering[name])} allowed`,
                                  near.share <= kMostDiffering[name]);
            const nearby = check(`${name}: ${unmatched} pixels have no match within one pixel and ${kFuzz}/255, ` +
                                 `at most ${kMostUnmatched[name]} allowed`, unmatched <= kMostUnmatched[name]);
            const ok = inPlace && nearby;
            check(`${name}: both pictures show the scene (lit: desktop ${percent(litShare(desktop))}, browser ${percent(litShare(browserPicture))})`,
                  litShare(desktop) > 0.02 && litShare(browserPicture) > 0.02);
            if (!ok) {
                mkdirSync(kept, { recursive: true });
                const base = join(kept, `${options.browser}-${name}`);
                writeFileSync(`${base}-desktop.png`, encodePng(desktop));
                writeFileSync(`${base}-browser.png`, encodePng(browserPicture));
                writeFileSync(`${base}-difference.png`, encodePng(differenceMask(desktop, browserPicture, kFuzz)));
                info(`${name}: the pictures and their difference are kept in ${base}-*.png`);
            }
        }
    } finally {
        await browser.close();
        await server.close();
    }
});
