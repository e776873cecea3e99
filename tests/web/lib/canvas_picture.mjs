// Reading the game's picture as a player sees it: a screenshot of the canvas
// as the browser composited it, read the way the desktop tests read a window
// (tests/e2e/test_play.sh, test_picture.sh).
import { sleep, waitFor } from './helpers.mjs';
import { decodePng } from './png.mjs';

// The game's own coordinates: the canvas is 800x600 game pixels.
export const kGameWidth = 800;
export const kGameHeight = 600;

// The canvas's box in the page, in CSS pixels.
export async function canvasBox(page) {
    return page.$eval('#game', (canvas) => {
        const box = canvas.getBoundingClientRect();
        return { x: box.left + window.scrollX, y: box.top + window.scrollY, width: box.width, height: box.height };
    });
}

// gamePoint(box, x, y): the page point over game pixel (x, y).
export function gamePoint(box, x, y) {
    return { x: box.x + (x * box.width) / kGameWidth, y: box.y + (y * box.height) / kGameHeight };
}

// canvasPicture(page): {width, height, data} of the canvas on screen, RGBA.
export async function canvasPicture(page) {
    return canvasArea(page, { x: 0, y: 0, w: kGameWidth, h: kGameHeight });
}

// canvasArea(page, box): the same of a box of game pixels alone, which a
// browser encodes and the test decodes in a fraction of the whole's time.
export async function canvasArea(page, { x, y, w, h }) {
    const canvas = await canvasBox(page);
    const from = gamePoint(canvas, x, y);
    const to = gamePoint(canvas, x + w, y + h);
    const clip = { x: from.x, y: from.y, width: to.x - from.x, height: to.y - from.y };
    return decodePng(Buffer.from(await page.screenshot({ type: 'png', clip })));
}

// The tunnel's scale at rest, as at the start of a game (tests/e2e/test_play.sh).
const kRestScaleX = 0.9649174750423314;
const kRestScaleY = 0.9618322963073747;

// tunnelPlace(picture, x, y): where picture pixel (x, y) lies in the tunnel
// at rest (14 lanes): {radius, lane}, the radius in the tunnel's own units
// (the inner ring at 50) and the lane of the nearest spoke.
export function tunnelPlace({ width, height }, x, y) {
    const u = ((x * kGameWidth) / width - kGameWidth / 2) / (1.8 * kRestScaleX);
    const v = ((y * kGameHeight) / height - kGameHeight / 2) / kRestScaleY;
    let angle = (Math.atan2(v, u) * 180) / Math.PI;
    if (angle < 0) angle += 360;
    return { radius: Math.hypot(u, v), lane: Math.floor(angle / (360 / 14) + 0.5) % 14 };
}

// highlightLane(picture): the lane whose rim shows the white highlight (14
// lanes, the tunnel at rest), or -1: the lane with the most near-white pixels
// (every channel above 60%) in the band round the rim.
export function highlightLane(picture) {
    const { width, height, data } = picture;
    const counts = new Array(14).fill(0);
    for (let y = 0; y < height; ++y) {
        for (let x = 0; x < width; ++x) {
            const at = (y * width + x) * 4;
            if (Math.min(data[at], data[at + 1], data[at + 2]) <= 0.6 * 255) continue;
            const { radius, lane } = tunnelPlace(picture, x, y);
            if (radius < 175 || radius > 215) continue;
            counts[lane] += 1;
        }
    }
    const best = counts.indexOf(Math.max(...counts));
    return counts[best] > 0 ? best : -1;
}

// spokePoint(lane): where spoke LANE meets the rim, in game pixels.
export function spokePoint(lane) {
    const angle = (lane * 2 * Math.PI) / 14;
    return {
        x: kGameWidth / 2 + Math.cos(angle) * kRestScaleX * 1.8 * 170,
        y: kGameHeight / 2 + Math.sin(angle) * kRestScaleY * 170,
    };
}

// brightest(picture, box): the largest grey value (0..255, as ImageMagick's
// "-colorspace gray" maxima) and the largest red in a box of game pixels;
// without a box, in the whole picture (a canvasArea's too).
export function brightest(picture, box) {
    const { width, height, data } = picture;
    let [left, right, top, bottom] = [0, width, 0, height];
    if (box) {
        const sx = width / kGameWidth;
        const sy = height / kGameHeight;
        [left, right] = [Math.floor(box.x * sx), Math.ceil((box.x + box.w) * sx)];
        [top, bottom] = [Math.floor(box.y * sy), Math.ceil((box.y + box.h) * sy)];
    }
    let grey = 0;
    let red = 0;
    for (let py = top; py < bottom; ++py) {
        for (let px = left; px < right; ++px) {
            const at = (py * width + px) * 4;
            grey = Math.max(grey, 0.2126 * data[at] + 0.7152 * data[at + 1] + 0.0722 * data[at + 2]);
            red = Math.max(red, data[at]);
        }
    }
    return { grey: Math.round(grey), red };
}

// The title line "zelmur !" is drawn round (320..480, 20..41).
export const kTitleBox = { x: 320, y: 20, w: 160, h: 21 };

// titleBrightness(page, tries): the title takes a new random colour every
// frame, now and then a very dark one, so the brightest of a few looks, each
// at a frame of its own (nextFrame).
export async function titleBrightness(page, tries = 5) {
    let most = 0;
    for (let i = 0; i < tries; ++i) {
        most = Math.max(most, brightest(await canvasArea(page, kTitleBox)).grey);
        if (most > 30 || i + 1 === tries) break;
        await nextFrame(page);
    }
    return most;
}

// The page's timer callbacks so far, one for each frame of the game, or null
// on a page without the test's probes (lib/page_probes.mjs).
const framesSoFar = (page) => page.evaluate(() => window.__browserTestProbe?.callbacks.timeout ?? null);

// A moment for the game to draw another frame: a look at the same frame again
// tells nothing new, and a busy machine draws a frame in far more than the
// 50 ms of a quiet one. Where the frames cannot be counted (WebKit's page
// served offline, without the probes) 150 ms; where none comes in 2 s (a page
// whose game has stopped) the look is taken all the same, as the check's.
async function nextFrame(page) {
    const now = await framesSoFar(page);
    if (now === null) return sleep(150);
    await waitFor('another frame of the game', async () => (await framesSoFar(page)) > now, 2000, 20)
        .catch(() => {});
}

// litShare(picture): the share of pixels that are not black (a channel
// above 8 of 255). A picture with nothing on it agrees with any other empty one.
export function litShare({ width, height, data }) {
    let lit = 0;
    for (let p = 0; p < width * height; ++p) {
        if (Math.max(data[p * 4], data[p * 4 + 1], data[p * 4 + 2]) > 8) lit += 1;
    }
    return lit / (width * height);
}

// pictureDifference(a, b): pixels whose largest channel difference is above
// `fuzz` (0..255), and the largest difference of any channel.
export function pictureDifference(a, b, fuzz = 0) {
    if (a.width !== b.width || a.height !== b.height) {
        throw new Error(`pictures of different sizes: ${a.width}x${a.height} and ${b.width}x${b.height}`);
    }
    let differing = 0;
    let largest = 0;
    for (let p = 0; p < a.width * a.height; ++p) {
        let pixel = 0;
        for (let c = 0; c < 3; ++c) pixel = Math.max(pixel, Math.abs(a.data[p * 4 + c] - b.data[p * 4 + c]));
        if (pixel > fuzz) differing += 1;
        largest = Math.max(largest, pixel);
    }
    return { differing, share: differing / (a.width * a.height), largest };
}

// unmatchedPixels(a, b, fuzz): pixels of either picture with no pixel of the
// other within one pixel of its place whose channels all lie within `fuzz`:
// what is left when two rasterisers put an edge's pixel one row or column
// apart, as GL lets them. The count is the larger of the two directions.
export function unmatchedPixels(a, b, fuzz) {
    const oneWay = (from, to) => {
        let unmatched = 0;
        for (let y = 0; y < from.height; ++y) {
            for (let x = 0; x < from.width; ++x) {
                const at = (y * from.width + x) * 4;
                let matched = false;
                for (let dy = -1; dy <= 1 && !matched; ++dy) {
                    for (let dx = -1; dx <= 1 && !matched; ++dx) {
                        const nx = x + dx;
                        const ny = y + dy;
                        if (nx < 0 || ny < 0 || nx >= to.width || ny >= to.height) continue;
                        const there = (ny * to.width + nx) * 4;
                        matched = Math.abs(from.data[at] - to.data[there]) <= fuzz &&
                                  Math.abs(from.data[at + 1] - to.data[there + 1]) <= fuzz &&
                                  Math.abs(from.data[at + 2] - to.data[there + 2]) <= fuzz;
                    }
                }
                if (!matched) unmatched += 1;
            }
        }
        return unmatched;
    };
    return Math.max(oneWay(a, b), oneWay(b, a));
}
