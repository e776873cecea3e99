// The desktop and the browser draw the same display lists alike: a seeded
// game's frames are recorded once (tests/picture/record_frames.cpp), drawn
// off-screen by the desktop's FrameCanvas in a window on a virtual display
// and by the web platform's WebGlCanvas in the test page
// (tests/picture/replay_page), and the two pictures are compared pixel for
// pixel: the title screen, and a late level whose light trails carry forty
// frames of fading past. The browser draws them at its picture's own size,
// and on drawing buffers two and three times as large, as on screens of two
// and three pixels to the page's one: those are brought down to 800 x 600,
// each block of 2 x 2 or 3 x 3 pixels averaged, and compared alike.
import { execFile } from 'node:child_process';
import { existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { promisify } from 'node:util';
import { launchBrowser } from './lib/browsers.mjs';
import { canvasPicture, litShare, pictureDifference, unmatchedPixels } from './lib/canvas_picture.mjs';
import { startDisplay } from './lib/display.mjs';
import { waitFor, scratch } from './lib/helpers.mjs';
import { decodePng, encodePng } from './lib/png.mjs';
import { check, info } from './lib/report.mjs';
import { runTest } from './lib/run_test.mjs';
import { serveFolder } from './lib/static_server.mjs';

const run = promisify(execFile);

// The longest the recorded frames' page may take to draw `frames` of them,
// one to a browser frame: its WebAssembly compiled, as a game's page's is in a
// second or two that a busy machine may make a minute (lib/game_page.mjs
// waitForState), and each frame, at three times the picture's size in a
// software renderer, as long as half a second.
const drawnLimitMs = (frames) => 60000 + 500 * frames;

const kScales = [1, 2, 3];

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

// The picture of a drawing buffer `scale` times the game's, brought down to
// the game's size: each block of scale x scale pixels averaged.
function broughtDown({ width, height, data }, scale) {
    const w = Math.floor(width / scale);
    const h = Math.floor(height / scale);
    const out = new Uint8Array(w * h * 4);
    for (let y = 0; y < h; ++y) {
        for (let x = 0; x < w; ++x) {
            for (let c = 0; c < 4; ++c) {
                let sum = 0;
                for (let dy = 0; dy < scale; ++dy) {
                    for (let dx = 0; dx < scale; ++dx) sum += data[((y * scale + dy) * width + x * scale + dx) * 4 + c];
                }
                out[(y * w + x) * 4 + c] = Math.round(sum / (scale * scale));
            }
        }
    }
    return { width: w, height: h, data: out };
}

// Each pixel the mean of the 3 x 3 pixels round it: the light of a line,
// whichever rows it falls on. A line one game pixel wide that the desktop
// puts on one row lies, drawn larger and brought down, half on the row above
// or below where its centre falls between two; blurred, both carry the same light.
function blurred({ width, height, data }) {
    const out = new Uint8Array(width * height * 4);
    for (let y = 0; y < height; ++y) {
        for (let x = 0; x < width; ++x) {
            for (let c = 0; c < 3; ++c) {
                let sum = 0;
                for (let dy = -1; dy <= 1; ++dy) {
                    for (let dx = -1; dx <= 1; ++dx) {
                        const nx = Math.min(width - 1, Math.max(0, x + dx));
                        const ny = Math.min(height - 1, Math.max(0, y + dy));
                        sum += data[(ny * width + nx) * 4 + c];
                    }
                }
                out[(y * width + x) * 4 + c] = Math.round(sum / 9);
            }
            out[(y * width + x) * 4 + 3] = 255;
        }
    }
    return { width, height, data: out };
}

// The last frame the page drew at `scale`, read from its drawing buffer.
async function drawnAtScale(page, scale) {
    const address = await page.evaluate(() => window.lastFrame);
    if (typeof address !== 'string' || !address.startsWith('data:image/png;base64,')) {
        throw new Error(`the page kept no frame at scale ${scale}`);
    }
    const picture = decodePng(Buffer.from(address.slice(address.indexOf(',') + 1), 'base64'));
    if (picture.width !== 800 * scale || picture.height !== 600 * scale) {
        throw new Error(`the frame at scale ${scale} is ${picture.width}x${picture.height}`);
    }
    return broughtDown(picture, scale);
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
// agree when few pixels differ by more than 16 of 255 in place, and fewer
// still find no such pixel in the other picture within one pixel of their
// place. Measured: Chromium, title 0.081% and 8 pixels, late 0.347% and 275
// pixels; Firefox and WebKit, which draw with the desktop's Mesa, not one
// pixel. The limits are about twice to five times that, and below what a
// fault gives: circles left out make 60 (title) and 640 to 820 (late)
// unmatched pixels, a veil 20 steps too opaque 4.7% and 19,600.
//
// Drawn larger and brought down, a line whose centre falls between two rows
// of the picture lights both at half strength where the desktop lights one
// fully, so both pictures are blurred first (each pixel the mean of its 3 x
// 3) and compared with a fuzz of 48. Measured in Chromium at scale 2 and 3:
// title 0.040% and 0.021% in place, 62 and 56 unmatched; late 0.032% and
// 0.021%, 60 and 56; Firefox and WebKit the same to a pixel or two. Faults
// measured alike: lines left one screen pixel wide (the GPU's own line)
// 0.40% to 3.9% and 570 to 17,800; circles left out 157 to 302 unmatched.
const kFuzz = { 1: 16, 2: 48, 3: 48 };
const kLimits = {
    1: { title: { differing: 0.005, unmatched: 40 }, late: { differing: 0.01, unmatched: 550 } },
    2: { title: { differing: 0.002, unmatched: 110 }, late: { differing: 0.002, unmatched: 110 } },
    3: { title: { differing: 0.002, unmatched: 110 }, late: { differing: 0.002, unmatched: 110 } },
};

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
        for (const { name, frames, desktop: desktopPicture, lists } of recorded) {
            for (const scale of kScales) {
                const seen = scale === 1 ? name : `${name} at scale ${scale}`;
                const page = await browser.browser.newPage();
                await page.goto(`${server.url}index.html?frames=${name}.zdl&scale=${scale}`, { waitUntil: 'load' });
                await waitFor(`the ${seen} frames to be drawn`, async () => {
                    const state = await page.evaluate(() => document.body.dataset.state);
                    if (state === 'failed') {
                        throw new Error(`the page could not draw them: ${await page.$eval('#message', (m) => m.textContent)}`);
                    }
                    return state === 'done';
                }, drawnLimitMs(frames));
                // At the game's size, the canvas as the browser shows it.
                const drawn = scale === 1 ? await canvasPicture(page) : await drawnAtScale(page, scale);
                await page.close();
                const browserPicture = scale === 1 ? drawn : blurred(drawn);
                const desktop = scale === 1 ? desktopPicture : blurred(desktopPicture);

                const limits = kLimits[scale][name];
                info(`${seen}: ${frames} frames, ${lists.length} bytes of display lists; lit pixels: desktop ` +
                     `${percent(litShare(desktop))}, browser ${percent(litShare(browserPicture))}`);
                const exact = pictureDifference(desktop, browserPicture, 0);
                const fuzz = kFuzz[scale];
                const near = pictureDifference(desktop, browserPicture, fuzz);
                const unmatched = unmatchedPixels(desktop, browserPicture, fuzz);
                info(`${seen}: ${exact.differing} pixels differ at all (${percent(exact.share)}), largest difference ${exact.largest} of 255`);
                const inPlace = check(`${seen}: ${near.differing} pixels (${percent(near.share)}) differ by more than ${fuzz}/255 ` +
                                      `in place, at most ${percent(limits.differing)} allowed`,
                                      near.share <= limits.differing);
                const nearby = check(`${seen}: ${unmatched} pixels have no match within one pixel and ${fuzz}/255, ` +
                                     `at most ${limits.unmatched} allowed`, unmatched <= limits.unmatched);
                const ok = inPlace && nearby;
                check(`${seen}: both pictures show the scene (lit: desktop ${percent(litShare(desktop))}, browser ${percent(litShare(browserPicture))})`,
                      litShare(desktop) > 0.02 && litShare(browserPicture) > 0.02);
                if (!ok) {
                    mkdirSync(kept, { recursive: true });
                    const base = join(kept, `${options.browser}-${name}-x${scale}`);
                    writeFileSync(`${base}-desktop.png`, encodePng(desktop));
                    writeFileSync(`${base}-browser.png`, encodePng(browserPicture));
                    writeFileSync(`${base}-difference.png`, encodePng(differenceMask(desktop, browserPicture, fuzz)));
                    info(`${seen}: the pictures and their difference are kept in ${base}-*.png`);
                }
            }
        }
    } finally {
        await browser.close();
        await server.close();
    }
});
