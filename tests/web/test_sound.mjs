// What the page plays, measured from its audio output by the test's own tap
// (lib/page_probes.mjs): silence until the first gesture (a key, a click or a
// tap), then the music;
// and with music.ogg missing or garbled, no music, no uncaught error, a game
// that still plays and the firing effect heard when the cannon fires.
import { launchBrowser } from './lib/browsers.mjs';
import { canvasBox, canvasPicture, gamePoint, highlightLane, titleBrightness } from './lib/canvas_picture.mjs';
import {
    laneNow, listenBetween, listenUntilFrame, musicAfterFirstGesture, openGame, round, timeouts, uncaughtErrors, untilFrame,
} from './lib/game_page.mjs';
import { check, info } from './lib/report.mjs';
import { runTest } from './lib/run_test.mjs';
import { serveFolder } from './lib/static_server.mjs';
import { tap } from './lib/touch.mjs';

// Levels on the page's output, 1.0 full scale. The music's RMS is about 0.18
// in its file; silence is what an idle graph gives, and a shot's effect is a
// 0.18 s burst whose loudest 40 ms stand out clearly.
const kMusicRms = 0.02;
const kSilentRms = 0.002;
const kSilentPeak = 0.01;
const kEffectLoudest = 0.02;
// Where the cannon's first shot is listened for: it fires on the 101st frame
// of play, whose effect lasts four frames.
const kFirstShot = { from: 90, to: 160 };
// Where music that did not load must stay silent: from half a second of play
// to four seconds, before the first shot.
const kQuietAfter = { from: 10, to: 80 };
// The title before any gesture, listened to for 30 of its frames, a second
// and a half of a quiet machine: the page fetches its music at once, and a
// page that played it unasked would play it in that time.
const kQuietTitleFrames = 30;

// The same bytes every run: junk that no decoder takes for a sound.
function junk(count, seed) {
    const bytes = Buffer.alloc(count);
    let x = seed;
    for (let i = 0; i < count; ++i) {
        x = (x * 69069 + 1) % 4294967296;
        bytes[i] = Math.floor(x / 16777216);
    }
    return bytes;
}

// The first gesture: a key, a click or a tap, each of which lets a page play.
const kGestures = {
    Space: (page) => page.keyboard.press(' '),
    'a click': async (page) => {
        const centre = gamePoint(await canvasBox(page), 400, 300);
        await page.mouse.click(centre.x, centre.y);
    },
    'a tap': async (page) => {
        const centre = gamePoint(await canvasBox(page), 400, 300);
        await tap(page, centre.x, centre.y);
    },
};

const kCases = [
    { file: 'music.ogg as built', gesture: 'Space', replaced: {}, music: true },
    { file: 'music.ogg as built', gesture: 'a click', replaced: {}, music: true },
    { file: 'music.ogg as built', gesture: 'a tap', replaced: {}, music: true },
    { file: 'music.ogg missing', gesture: 'Space', replaced: { 'music.ogg': null }, music: false },
    { file: 'music.ogg garbled', gesture: 'Space', replaced: { 'music.ogg': junk(65536, 20250611) }, music: false },
];

const describe = (heard) =>
    `RMS ${round(heard.rms)}, loudest 40 ms ${round(heard.loudest)}, peak ${round(heard.peak)}, ` +
    `${heard.windows} reads, contexts ${heard.states.join('/') || 'none'}`;

function silent(heard) {
    return heard.rms < kSilentRms && heard.peak < kSilentPeak;
}

async function oneCase(browser, www, { file, gesture, replaced, music }) {
    const name = `${file}, ${gesture} first`;
    const server = await serveFolder(www, { replaced });
    try {
        const { page, record } = await openGame(browser, server.url);
        const before = await listenUntilFrame(page, (await timeouts(page)) + kQuietTitleFrames);
        check(`${name}: silence before the first gesture (${describe(before)})`, silent(before));

        await kGestures[gesture](page);
        const played = await timeouts(page);
        if (music) {
            const loud = (sound) => sound.rms > kMusicRms;
            const heard = await musicAfterFirstGesture(page, played, loud);
            check(`${name}: the music is heard after ${gesture} (${describe(heard)}, over ${kMusicRms} wanted; ` +
                  `from frame ${heard.fromFrame})`, loud(heard));
        } else {
            // The cannon first fires on the 101st frame of play, a little over 5 s
            // in, and later where frames take longer to draw, as each waits 50 ms
            // after its work (WebKit: about 6.5 s); so it is listened for in the
            // game's frames, not in seconds; so is the silence before it, which
            // a busy machine once stretched past frame 90 in seconds.
            const quiet = await listenBetween(page, played + kQuietAfter.from, played + kQuietAfter.to);
            check(`${name}: no music after ${gesture} (${describe(quiet)})`, silent(quiet));
            // Listened for before anything else is looked at: the screenshots
            // below take a few seconds, past the first shot.
            const reached = (await timeouts(page)) - played;
            await untilFrame(page, played + kFirstShot.from);
            const shot = await listenUntilFrame(page, played + kFirstShot.to);
            check(`${name}: the firing effect is heard in frames ${kFirstShot.from} to ${kFirstShot.to} of play ` +
                  `(${describe(shot)}, loudest over ${kEffectLoudest} wanted; listening from frame ` +
                  `${Math.max(reached, kFirstShot.from)})`, shot.loudest > kEffectLoudest && reached <= kFirstShot.from);
            const title = await titleBrightness(page);
            const first = highlightLane(await canvasPicture(page));
            await page.keyboard.press('ArrowRight');
            const lane = await laneNow(page, { wanted: (first + 1) % 14 });
            await page.keyboard.press('ArrowRight');
            const next = await laneNow(page, { wanted: (lane + 1) % 14 });
            check(`${name}: the game plays (title gone: brightest grey ${title}; Right moves lane ${lane} to ${next})`,
                  title < 10 && lane >= 0 && next === (lane + 1) % 14);
        }
        const errors = await uncaughtErrors(page, record);
        check(`${name}: no uncaught error (${errors.length}: ${errors.join(' | ')})`, errors.length === 0);
        info(`${name}: music.ogg requested ${server.requests.filter((asked) => asked === 'music.ogg').length} times; ` +
             `console errors: ${record.consoleErrors.join(' | ') || 'none'}`);
        await page.close();
    } finally {
        await server.close();
    }
}

await runTest(async (options) => {
    const browser = await launchBrowser(options.browser);
    try {
        for (const soundCase of kCases) await oneCase(browser.browser, options.www, soundCase);
    } finally {
        await browser.close();
    }
});
