// Play that scores: the test follows the shots in the picture and steers
// with the arrows under the one nearest the rim until the line under the
// canvas shows a best score.
import { canvasPicture, highlightLane, tunnelPlace } from './canvas_picture.mjs';
import { afterFrames, timeouts } from './game_page.mjs';

const kLanes = 14;
// A shot is a red ring on its spoke between the inner ring (radius 50) and
// the rim (about 190, where it is caught from 160 on); the cannon's red ring
// stays within 60 of the centre, the red "life N" at the top left beyond 290.
const kShotRadius = { inner: 80, outer: 200 };
// Long enough for a few shots, in the game's frames, which a busy machine
// draws more slowly: the cannon first fires 100 frames into play, a shot
// takes 70 more to reach the ring where it is caught, and the next follow 20
// apart. 90 s of a quiet machine.
const kCatchFrames = 1800;
// How many of the game's frames go by between looks at the picture. A shot
// flies from the inner ring to where it is caught in some 70 frames and is
// first seen some 15 frames out: a look every 8 finds it with 40 or more to
// spare, one every 2 follows the lane while it is steered, and one every 4
// is enough while the lane waits under the shot. Each look is a screenshot,
// the costliest thing the test does.
const kLookFrames = { empty: 8, steering: 2, under: 4 };

// The line under the canvas: {shown, text, best}, `best` the number in "best N · ".
export async function bestLine(page) {
    const line = await page.$eval('#best', (element) => ({
        shown: !element.hidden && (element.checkVisibility?.() ?? true),
        text: element.textContent,
    }));
    const number = /^best (\d+) · $/.exec(line.text);
    return { ...line, best: number ? Number(number[1]) : null };
}

export const describeLine = (line) => (line.shown ? `"${line.text}"` : `hidden ("${line.text}")`);

// The shot nearest the rim, as {lane, radius}, or null: red pixels where the
// picture of the tunnel at the start of play had nothing (`bare`), so that
// the tunnel's own red lines do not count.
function outermostShot(picture, bare) {
    const { width, height, data } = picture;
    const lanes = new Array(kLanes).fill(null).map(() => ({ pixels: 0, radius: 0 }));
    for (let y = 0; y < height; ++y) {
        for (let x = 0; x < width; ++x) {
            const at = (y * width + x) * 4;
            if (data[at] < 150 || data[at + 1] > 40 || data[at + 2] > 40) continue;
            if (Math.max(bare.data[at], bare.data[at + 1], bare.data[at + 2]) > 40) continue;
            const { radius, lane } = tunnelPlace(picture, x, y);
            if (radius < kShotRadius.inner || radius > kShotRadius.outer) continue;
            lanes[lane].pixels += 1;
            lanes[lane].radius = Math.max(lanes[lane].radius, radius);
        }
    }
    let found = null;
    lanes.forEach(({ pixels, radius }, lane) => {
        if (pixels >= 3 && (!found || radius > found.radius)) found = { lane, radius };
    });
    return found;
}

// Plays from the start of play until the best shows: keeps the player's lane
// under the shot nearest the rim. Returns {line, ms, steered, looks}.
export async function playUntilBest(page) {
    const bare = await canvasPicture(page);
    const started = Date.now();
    const last = (await timeouts(page)) + kCatchFrames;
    let steered = 0;
    let looks = 0;
    let frames = kLookFrames.steering;
    for (;;) {
        const line = await bestLine(page);
        if (line.shown || (await timeouts(page)) > last) return { line, ms: Date.now() - started, steered, looks };
        await afterFrames(page, frames);
        const picture = await canvasPicture(page);
        looks += 1;
        const shot = outermostShot(picture, bare);
        const lane = highlightLane(picture);
        if (!shot || lane < 0) {
            frames = kLookFrames.empty;
        } else if (shot.lane !== lane) {
            const right = (shot.lane - lane + kLanes) % kLanes;
            const key = right <= kLanes / 2 ? 'ArrowRight' : 'ArrowLeft';
            for (let i = 0; i < Math.min(right, kLanes - right); ++i) await page.keyboard.press(key);
            steered += 1;
            // The next picture shows the new lane.
            frames = kLookFrames.steering;
        } else {
            frames = kLookFrames.under;
        }
    }
}
