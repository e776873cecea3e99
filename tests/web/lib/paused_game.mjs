// A game in play, paused and resumed, watched from outside: the draw calls
// and wake locks it makes (attached after the load, so the game itself
// carries no hook), its picture and its sound.
import { canvasBox, canvasPicture, gamePoint, kGameHeight, kGameWidth, pictureDifference } from './canvas_picture.mjs';
import {
    afterFrames, listen, listenBetween, openGame, probeCounts, round, timeouts, uncaughtErrors, untilFrame,
} from './game_page.mjs';
import { sleep, waitFor } from './helpers.mjs';
import { check } from './report.mjs';

export async function watchDrawsAndWakeLocks(page) {
    await page.evaluate(() => {
        if (window.__pauseProbe) return;
        // firstDraw: when the first draw call since it was last set to null
        // came, after how many of the page's timer callbacks, and after how
        // many of the browser's animation frames counted in `ticks`.
        const probe = { draws: 0, firstDraw: null, ticks: 0, wakeLocks: [], wakeLockRefusals: 0 };
        window.__pauseProbe = probe;
        for (const name of ['WebGLRenderingContext', 'WebGL2RenderingContext']) {
            const proto = window[name]?.prototype;
            if (!proto) continue;
            for (const method of ['drawArrays', 'drawElements']) {
                const original = proto[method];
                proto[method] = function (...args) {
                    probe.draws += 1;
                    probe.firstDraw ??= {
                        at: performance.now(),
                        timeouts: window.__browserTestProbe?.callbacks.timeout ?? 0,
                        ticks: probe.ticks,
                    };
                    return original.apply(this, args);
                };
            }
        }
        const api = navigator.wakeLock;
        if (api && typeof api.request === 'function') {
            const request = api.request.bind(api);
            api.request = (type) => request(type).then((sentinel) => {
                const record = { released: false };
                probe.wakeLocks.push(record);
                sentinel.addEventListener('release', () => { record.released = true; });
                return sentinel;
            }, (error) => {
                probe.wakeLockRefusals += 1;
                throw error;
            });
        }
    });
}

// drawsNow(page): {draws, firstDraw ({at, timeouts}: the first draw call
// since firstDraw was last set to null, and the page's timer callbacks run
// by then), now, wakeLocksHeld, wakeLocksAsked, wakeLockRefusals,
// hasWakeLock, visibility}.
export async function drawsNow(page) {
    return page.evaluate(() => {
        const probe = window.__pauseProbe;
        return {
            draws: probe.draws,
            firstDraw: probe.firstDraw,
            now: performance.now(),
            wakeLocksHeld: probe.wakeLocks.filter((lock) => !lock.released).length,
            wakeLocksAsked: probe.wakeLocks.length,
            wakeLockRefusals: probe.wakeLockRefusals,
            hasWakeLock: typeof navigator.wakeLock?.request === 'function',
            visibility: document.visibilityState,
        };
    });
}

export const kMusicRms = 0.02;
export const kSilentRms = 0.002;
// How soon a restored context must show the game again: at once, or on the
// first frame after the restore at the latest; counted in the page's timer
// callbacks, its frames, and in the browser's animation frames (60 a second,
// three to a frame of the game's: a restore that waits for something else,
// while the game's frames are stopped, takes many), both of which a busy
// machine slows but does not add to.
export const kRedrawLimitFrames = 1;
export const kRedrawLimitTicks = 15;

// The word "paused" stands in white at the centre of the picture, where
// nothing else is pure white.
const kWordBox = { x: 330, y: 285, w: 140, h: 30 };
export const kWordPixels = 40;

// The word's pixels whose every channel is `level` or more (white unless
// told), in a picture of the canvas at any size.
export function wordPixels({ width, height, data }, level = 250) {
    const [sx, sy] = [width / kGameWidth, height / kGameHeight];
    const [left, right] = [Math.floor(kWordBox.x * sx), Math.ceil((kWordBox.x + kWordBox.w) * sx)];
    const [top, bottom] = [Math.floor(kWordBox.y * sy), Math.ceil((kWordBox.y + kWordBox.h) * sy)];
    let white = 0;
    for (let y = top; y < bottom; ++y) {
        for (let x = left; x < right; ++x) {
            const p = (y * width + x) * 4;
            if (data[p] >= level && data[p + 1] >= level && data[p + 2] >= level) white += 1;
        }
    }
    return white;
}

// What the page's output carries: a context the page suspended plays nothing,
// whatever its analyser last held.
function judged(heard) {
    const running = heard.states.filter((state) => state === 'running').length;
    return { ...heard, silent: running === 0 || heard.rms < kSilentRms };
}

// sound(page, ms): what the page plays over that time.
export async function sound(page, ms = 1200) {
    return judged(await listen(page, ms));
}

// soundBetween(page, from, to): what the page plays from its `from`th timer
// callback to its `to`th, its frames (lib/game_page.mjs).
export async function soundBetween(page, from, to) {
    return judged(await listenBetween(page, from, to));
}

const callbackTotal = ({ timeout, interval, frame }) => timeout + interval + frame;

// The frames a picture that moves is watched over at least: half the second
// of a quiet machine.
export const kMovingFrames = 10;

// pictureShowing(page, shows): the canvas's picture, taken again every
// quarter of a second while shows(picture) does not hold, for up to 20 s; the
// last one taken. What a picture is waited for here comes with no frame to
// count (a pause stops them): Firefox and WebKit on a busy machine have shown
// the picture from before a pause's last frame after that frame had been
// drawn, for a second and more.
export async function pictureShowing(page, shows, ms = 20000) {
    const end = Date.now() + ms;
    let picture = await canvasPicture(page);
    while (!shows(picture) && Date.now() < end) {
        await sleep(250);
        picture = await canvasPicture(page);
    }
    return picture;
}

// Over `ms`, and over `frames` of the game's frames at least where the game
// draws (a busy machine draws fewer in the time): the draw calls made, the
// timer and animation-frame callbacks run, and the pictures at both ends
// (unless the page is out of sight, where a screenshot would bring it to the
// front). With `firstShows`, the first picture is the first that shows it
// (pictureShowing).
export async function watch(page, ms, { pictures = true, firstShows = null, frames = 0 } = {}) {
    const first = !pictures ? null : firstShows ? await pictureShowing(page, firstShows) : await canvasPicture(page);
    const before = { probe: await probeCounts(page), draws: await drawsNow(page) };
    await sleep(ms);
    // Frames that stop coming (a game that froze) are the checks' to tell.
    if (frames > 0) await untilFrame(page, before.probe.callbacks.timeout + frames).catch(() => {});
    const second = pictures ? await canvasPicture(page) : null;
    const after = { probe: await probeCounts(page), draws: await drawsNow(page) };
    return {
        draws: after.draws.draws - before.draws.draws,
        callbacks: callbackTotal(after.probe.callbacks) - callbackTotal(before.probe.callbacks),
        frames: after.probe.callbacks.timeout - before.probe.callbacks.timeout,
        changed: pictures ? pictureDifference(first, second).differing : null,
        word: pictures ? wordPixels(second) : null,
        wakeLocksHeld: after.draws.wakeLocksHeld,
        state: after.draws,
    };
}

// A page in play for 30 of the game's frames, a second and a half on a quiet
// machine: its first gesture has started the music's decoding.
export async function startPlaying(browser, url) {
    const opened = await openGame(browser, url);
    await watchDrawsAndWakeLocks(opened.page);
    await opened.page.keyboard.press(' ');
    await afterFrames(opened.page, 30);
    return opened;
}

// afterPause(page): waits for the game to stop its frames, as a pause does
// once the frame that took the key in has drawn "paused": the page's timers
// stand still for a third of a second (up to 20 s on a busy machine).
export async function afterPause(page) {
    let last = await timeouts(page);
    let still = Date.now();
    await waitFor('the game\'s frames to stop', async () => {
        const now = await timeouts(page);
        if (now !== last) {
            last = now;
            still = Date.now();
        }
        return Date.now() - still >= 330;
    }, 20000, 50);
}

// A picture with "paused" over it. Where the canvas is shown smaller than the
// game's 800 x 600 (a phone's), the word's strokes are thinner than a pixel of
// it and come out a light grey (every channel 190 to 230 at 640 x 480), and
// fewer of them.
export function showsPaused(picture) {
    const scale = (picture.width / kGameWidth) * (picture.height / kGameHeight);
    return scale < 1 ? wordPixels(picture, 180) >= kWordPixels * scale : wordPixels(picture) >= kWordPixels;
}

// untilPaused(page): once the picture shows "paused", drawn as the pause is
// taken, after which the game runs no frame; whether it came (a pause that
// never shows is the check's to find).
export async function untilPaused(page) {
    return showsPaused(await pictureShowing(page, showsPaused));
}

export async function checkPaused(page, when) {
    const still = await watch(page, 1000, { firstShows: showsPaused });
    check(`${when}: the picture holds (${still.changed} pixels changed in 1 s)`, still.changed === 0);
    check(`${when}: "paused" at the centre (${still.word} white pixels)`, still.word >= kWordPixels);
    check(`${when}: nothing drawn or run (${still.draws} draw calls, ${still.callbacks} timer callbacks in 1 s)`,
          still.draws === 0 && still.callbacks === 0);
    const heard = await sound(page);
    // WebKit's analyser keeps its last reading while its context is suspended.
    const level = heard.states.includes('running')
        ? `RMS ${round(heard.rms)}`
        : `no output; the analyser's last reading: RMS ${round(heard.rms)}`;
    check(`${when}: silent (${level}, contexts ${heard.states.join('/')})`, heard.silent);
    return still;
}

export async function checkPlaying(page, when) {
    const from = await timeouts(page);
    // The music, back with play, over 24 frames after the first 30 (a sound
    // server slow to start again, WebKit's on a busy machine, has a moment
    // more; the window keeps its length, so that the firing effects alone
    // do not pass for music): listened for first, as the screenshots below
    // take a busy machine past those frames.
    const heard = await soundBetween(page, from + 30, from + 54);
    const moving = await watch(page, 1000, { frames: kMovingFrames });
    check(`${when}: the picture moves (${moving.changed} pixels changed in 1 s and ${moving.frames} frames, ` +
          `${moving.draws} draw calls)`,
          moving.changed > 100 && moving.draws > 0);
    check(`${when}: "paused" is gone (${moving.word} white pixels)`, moving.word < kWordPixels / 2);
    check(`${when}: the music is heard (RMS ${round(heard.rms)}, contexts ${heard.states.join('/')})`,
          heard.rms > kMusicRms && !heard.silent);
    return moving;
}

export async function centre(page) {
    return gamePoint(await canvasBox(page), 400, 300);
}

// checkNoErrors(page, record, when): nothing uncaught, nothing on the console.
export async function checkNoErrors(page, record, when) {
    const errors = [...await uncaughtErrors(page, record), ...record.consoleErrors];
    check(`${when}: no uncaught error or console error (${errors.join(' | ') || 'none'})`, errors.length === 0);
}
