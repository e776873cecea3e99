// Muting the game in the browser, heard through the page's output (the
// test's own analyser, lib/page_probes.mjs): M, a click on the "Mute" button
// and Enter on the button reached with Tab each silence all sound (the audio
// context suspended) and bring the music back; the button's press neither
// starts play from the title nor steers; its label says what it will do; and
// the choice is there after a reload until the player changes it.
import { launchBrowser } from './lib/browsers.mjs';
import { titleBrightness } from './lib/canvas_picture.mjs';
import {
    afterFrames, laneNow, musicAfter, musicAfterFirstGesture, openGame, round, timeouts, titleAfterInput, waitForState,
} from './lib/game_page.mjs';
import { waitFor } from './lib/helpers.mjs';
import { checkNoErrors, kMusicRms, soundBetween } from './lib/paused_game.mjs';
import { check, info } from './lib/report.mjs';
import { runTest } from './lib/run_test.mjs';
import { serveFolder } from './lib/static_server.mjs';

const kLanes = 14;
// A lane whose spoke points up: a press below the canvas's centre, where the
// button is, would steer to a lane pointing down, never to this one.
const kLaneAway = 10;
const kSoundKey = 'zelmur-sound';

async function buttonLabel(page) {
    return page.$eval('#sound', (button) => button.textContent);
}

async function clickButton(page) {
    const centre = await page.$eval('#sound', (button) => {
        const box = button.getBoundingClientRect();
        return { x: box.left + box.width / 2, y: box.top + box.height / 2 };
    });
    await page.mouse.click(centre.x, centre.y);
}

// Tab until the button has the focus (past the full-screen button, where
// shown), or Shift+Tab back to it from a control after it (the page drops
// a button's focus once pressed, and Tab from there would leave the page for
// the browser's own controls), then Enter; the focus is checked, so that a
// button out of the keyboard's reach fails here rather than passing as a
// missed press.
async function enterOnButton(page) {
    let tabs = 0;
    for (;;) {
        const focus = await page.evaluate(() => {
            const sound = document.getElementById('sound');
            const active = document.activeElement;
            const after = active !== null && active !== document.body &&
                (sound.compareDocumentPosition(active) & Node.DOCUMENT_POSITION_FOLLOWING) !== 0;
            return { onButton: active === sound && document.hasFocus(), after };
        });
        if (focus.onButton) break;
        if (tabs === 5) throw new Error('Tab did not reach the sound button in 5 presses');
        if (focus.after) await page.keyboard.down('Shift');
        await page.keyboard.press('Tab');
        if (focus.after) await page.keyboard.up('Shift');
        tabs += 1;
    }
    await page.keyboard.press('Enter');
}

const kToggles = [
    { name: 'M', toggle: (page) => page.keyboard.press('m') },
    { name: 'a click on the button', toggle: clickButton },
    { name: 'Enter on the button', toggle: enterOnButton },
];

const describe = (heard) => (heard.states.includes('running')
    ? `RMS ${round(heard.rms)}, peak ${round(heard.peak)}, contexts ${heard.states.join('/')}`
    // A suspended context's analyser keeps its last reading (in all three engines).
    : `no running context (${heard.states.join('/') || 'none'}); the analyser's last reading RMS ${round(heard.rms)}`);

// The music over two seconds of the game's frames, from half a second after
// the toggle or the key; after a page's first gesture, which starts its
// decoding, a moment longer (lib/game_page.mjs).
async function checkHeard(page, when, { firstGesture = false } = {}) {
    const playing = (sound) => sound.rms > kMusicRms && !sound.silent;
    const options = { start: 10, listening: soundBetween };
    const from = await timeouts(page);
    const heard = firstGesture
        ? await musicAfterFirstGesture(page, from, playing, options)
        : await musicAfter(page, from, options);
    check(`${when}: the music is heard (${describe(heard)}, over ${kMusicRms} wanted; from frame ${heard.fromFrame})`,
          playing(heard));
}

// The audio clock of each context the page made: it stands still while a
// context renders nothing.
async function audioClocks(page) {
    return page.evaluate(() => [...window.__browserTestProbe.contexts].map((context) => context.currentTime));
}

// Muted: the label offers to unmute, every context is suspended, its clock
// stands still, nothing is heard, over `frames` of the game's (30 are a
// second and a half of a quiet machine): a sound that the game would play
// meanwhile, a shot's in play, comes in its frames however slowly they run.
async function checkMuted(page, when, frames = 30) {
    // A context suspends a moment after it is told to, longer on a busy
    // machine: counted in the game's frames, at most ten (half a second).
    const asked = await timeouts(page);
    const suspendedAt = await waitFor('every audio context to be suspended', () => page.evaluate(() => {
        const probe = window.__browserTestProbe;
        const states = [...probe.contexts].map((context) => context.state);
        return states.length > 0 && states.every((state) => state === 'suspended') && probe.callbacks.timeout;
    }), 20000).catch(() => Infinity);
    check(`${when}: every audio context suspended within 10 frames (${suspendedAt - asked})`,
          suspendedAt - asked <= 10);
    const before = await audioClocks(page);
    const from = await timeouts(page);
    const started = Date.now();
    const heard = await soundBetween(page, from, from + frames);
    const seconds = ((Date.now() - started) / 1000).toFixed(1);
    const after = await audioClocks(page);
    const advanced = Math.max(0, ...after.map((time, i) => time - (before[i] ?? 0)));
    const label = await buttonLabel(page);
    check(`${when}: silent for ${frames} frames, ${seconds} s (${describe(heard)}; the audio clock moved ` +
          `${advanced.toFixed(3)} s), ` +
          `the button says "${label}"`,
          heard.silent && heard.states.length > 0 && heard.states.every((state) => state === 'suspended') &&
          advanced < 0.05 && label === 'Unmute');
}


async function steerTo(page, lane) {
    const now = await laneNow(page);
    const right = (((lane - now) % kLanes) + kLanes) % kLanes;
    for (let i = 0; i < right; ++i) await page.keyboard.press('ArrowRight');
    return laneNow(page, { wanted: lane });
}

// On one page: toggled twice on the title (play must not start), then
// Space plays with music; in play, toggled off and on (the lane must stay).
async function togglesSound(browser, url, { name, toggle }) {
    const { page, record } = await openGame(browser, url);
    await toggle(page);
    await afterFrames(page);
    const titleMuted = await titleBrightness(page);
    await checkMuted(page, `title, ${name}`);
    check(`title, ${name}: play has not started (the title's brightest grey ${titleMuted})`, titleMuted > 30);
    await toggle(page);
    await afterFrames(page);
    const titleAgain = await titleBrightness(page);
    const label = await buttonLabel(page);
    check(`title, ${name} again: the button says "${label}", play has not started (brightest grey ${titleAgain})`,
          label === 'Mute' && titleAgain > 30);

    await page.keyboard.press(' ');
    const playing = await titleAfterInput(page);
    const playLabel = await buttonLabel(page);
    check(`then Space starts play (the title's brightest grey ${playing}) and leaves the sound on ` +
          `(the button says "${playLabel}")`, playing < 10 && playLabel === 'Mute');
    await checkHeard(page, 'play');

    const lane = await steerTo(page, kLaneAway);
    await toggle(page);
    await checkMuted(page, `play, ${name}`, 60);
    const mutedLane = await laneNow(page);
    await toggle(page);
    await checkHeard(page, `play, ${name} again`);
    const unmutedLane = await laneNow(page);
    check(`play, ${name} twice: the lane stays (lane ${lane}, then ${mutedLane} and ${unmutedLane})`,
          lane === kLaneAway && mutedLane === lane && unmutedLane === lane);
    await checkNoErrors(page, record, name);
    await page.close();
}

async function storedChoice(page) {
    return page.evaluate((key) => localStorage.getItem(key), kSoundKey);
}

// Muted, then loaded again: still muted, also once a gesture lets sound
// start; unmuted, then loaded again: the music plays.
async function keptAcrossReloads(browser, url) {
    const { page, record } = await openGame(browser, url);
    await page.keyboard.press(' ');
    await checkHeard(page, 'before the reload', { firstGesture: true });
    await page.keyboard.press('m');
    await checkMuted(page, 'muted with M');
    info(`stored "${kSoundKey}": "${await storedChoice(page)}"`);

    await page.goto(url, { waitUntil: 'load' });
    await waitForState(page, 'running');
    const label = await buttonLabel(page);
    check(`reloaded muted: the button says "${label}" before any gesture`, label === 'Unmute');
    await page.keyboard.press(' ');
    const playing = await titleAfterInput(page);
    check(`reloaded muted: Space starts play (the title's brightest grey ${playing})`, playing < 10);
    await checkMuted(page, 'reloaded muted, in play', 60);
    await page.keyboard.press('m');
    await checkHeard(page, 'reloaded muted, then M');

    await page.goto(url, { waitUntil: 'load' });
    await waitForState(page, 'running');
    const unmuted = await buttonLabel(page);
    check(`unmuted and reloaded: the button says "${unmuted}"`, unmuted === 'Mute');
    await page.keyboard.press(' ');
    await checkHeard(page, 'unmuted and reloaded, Space', { firstGesture: true });
    await checkNoErrors(page, record, 'reloads');
    await page.close();
}

await runTest(async (options) => {
    const browser = await launchBrowser(options.browser);
    try {
        // Each on a server, and so an origin and a storage, of its own.
        for (const way of kToggles) {
            const server = await serveFolder(options.www);
            try {
                await togglesSound(browser.browser, server.url, way);
            } finally {
                await server.close();
            }
        }
        const server = await serveFolder(options.www);
        try {
            await keptAcrossReloads(browser.browser, server.url);
        } finally {
            await server.close();
        }
    } finally {
        await browser.close();
    }
});
