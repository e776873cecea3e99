// The page's replays as a player meets them: the buttons under the canvas,
// the line that says why a replay cannot be watched or how one ended, the
// word "replay" over the picture, and the frames of a replay watched (the
// canvas's data-replay-frame, which the page sets after each one shown).
import { brightest, canvasArea } from './canvas_picture.mjs';
import { pageState } from './game_page.mjs';
import { waitFor } from './helpers.mjs';

// A stand-in for the clipboard that refuses every write, put in before the
// page's scripts: the page shows its link in a field to copy instead.
export function refuseClipboard() {
    const refuse = () => Promise.reject(new DOMException('The test refuses the clipboard', 'NotAllowedError'));
    Object.defineProperty(navigator, 'clipboard', { value: { writeText: refuse }, configurable: true });
}

// shown(page, selector): whether the element is there to see.
export async function shown(page, selector) {
    return page.$eval(selector, (element) => !element.hidden && (element.checkVisibility?.() ?? true));
}

// clickOn(page, selector): a real click in the middle of the element.
export async function clickOn(page, selector) {
    const centre = await page.$eval(selector, (element) => {
        const box = element.getBoundingClientRect();
        return { x: box.left + box.width / 2, y: box.top + box.height / 2 };
    });
    await page.mouse.click(centre.x, centre.y);
}

// The line about replays under the canvas: {shown, text}.
export async function replayNote(page) {
    return page.$eval('#replay-note', (note) => ({ shown: !note.hidden, text: note.textContent }));
}

// The frames of the replay watched that the page has shown, or -1.
export async function replayFrame(page) {
    return page.$eval('#game', (canvas) => Number(canvas.dataset.replayFrame ?? -1));
}

// The word "replay", yellow, in the band at the bottom of the picture where
// play draws nothing: how many of its pixels show.
const kLabelBox = { x: 330, y: 560, w: 140, h: 30 };
export async function replayLabelPixels(page) {
    const { width, height, data } = await canvasArea(page, kLabelBox);
    let yellow = 0;
    for (let p = 0; p < width * height; ++p) {
        const [r, g, b] = [data[p * 4], data[p * 4 + 1], data[p * 4 + 2]];
        if (r > 180 && g > 180 && b < 90) yellow += 1;
    }
    return { yellow, brightest: brightest({ width, height, data }).grey };
}

// The end of a replay watched: the page back at its title, with the line
// saying how it ended ({score, level, asRecorded}) or why it was refused.
// Waits while the page watches or checks: `frames` of the replay at most, at
// the pace of a busy machine's frames.
export async function afterWatching(page, frames) {
    await waitFor('the replay to end', async () => {
        const state = await pageState(page);
        return state !== 'watching' && state !== 'checking';
    }, 20000 + 500 * frames);
    const note = await replayNote(page);
    const ended = /The replay has ended: (\d+) points at level (\d+), (as recorded|not as recorded)/.exec(note.text);
    return {
        state: await pageState(page),
        note,
        ended: ended && { score: Number(ended[1]), level: Number(ended[2]), asRecorded: ended[3] === 'as recorded' },
    };
}
