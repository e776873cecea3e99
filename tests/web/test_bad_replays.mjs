// Replays that cannot be watched are harmless: a link whose replay is empty,
// not base64url, cut short, of another magic or a later format, longer than
// a day, steering to a lane the tunnel lacks, short of its own digest, or
// random bytes, opened in a new page or in the page already open, says why
// in the line under the canvas and leaves the title playing, with no error;
// a day of frames is checked a slice at a time, telling how far, until Escape;
// a stored best replay that does not read is dropped unseen, and one that
// reads but does not play to its digest is refused when watched, and dropped.
import { launchBrowser } from './lib/browsers.mjs';
import { titleBrightness } from './lib/canvas_picture.mjs';
import { openGame, pageState, waitForState } from './lib/game_page.mjs';
import { checkNoErrors } from './lib/paused_game.mjs';
import { waitFor } from './lib/helpers.mjs';
import { afterWatching, clickOn, replayNote, shown } from './lib/replay_page.mjs';
import { base64url, quietFrames, replayBytes } from './lib/replay_bytes.mjs';
import { check } from './lib/report.mjs';
import { runTest } from './lib/run_test.mjs';
import { serveFolder } from './lib/static_server.mjs';

// Bytes that no replay begins with, the same on every run.
function randomBytes(count, seed) {
    let state = seed;
    return Uint8Array.from({ length: count }, () => {
        state = (state * 1103515245 + 12345) % 2147483648;
        return state >> 16;
    });
}

// Each link's replay, and the reason the line under the canvas gives.
const kBadLinks = [
    { name: 'empty', text: '', why: /the replay is empty/ },
    { name: 'not base64url', text: 'WkxN$UgE', why: /not written in base64url/ },
    { name: 'cut short', text: base64url(replayBytes().subarray(0, 20)), why: /cut short: its .* is missing/ },
    { name: 'of another magic', text: base64url(replayBytes({ magic: 'ZLMX' })), why: /not a zelmur replay/ },
    { name: 'of a later format', text: base64url(replayBytes({ format: 2 })), why: /of format 2/ },
    { name: 'counting more than a day of frames', text: base64url(replayBytes({ frames: 1728001, inputs: [] })),
      why: /count of frames is larger than any game/ },
    { name: 'steering to lane 63', text: base64url(replayBytes({ frames: 1, inputs: [0xc0, 0x80 + 63] })),
      why: /moves to lane 63 of \d+/ },
    { name: 'short of its own digest', text: base64url(replayBytes({ frames: 300, inputs: quietFrames(300) })),
      why: /does not reach its own digest/ },
    { name: 'random bytes', text: base64url(randomBytes(64, 5)), why: /not a zelmur replay/ },
];

// The page after a replay it refused: the line says why, the title plays.
// The page reads a link only once its game has loaded and its title runs,
// which on a busy machine comes well after the load event: the line is
// waited for first (what it said instead is the check's to report).
async function refused(page, why) {
    await waitFor('the line under the canvas to say why', async () => why.test((await replayNote(page)).text),
                  20000).catch(() => {});
    const end = await afterWatching(page, 0);
    const title = await titleBrightness(page);
    return { ...end, title, ok: end.state === 'running' && end.note.shown && why.test(end.note.text) && title > 30 };
}

async function refusesLinks(browser, www) {
    const server = await serveFolder(www);
    try {
        const { page, record } = await openGame(browser, server.url);
        for (const [index, { name, text, why }] of kBadLinks.entries()) {
            // A query of its own: a new page, not a jump within this one.
            await page.goto(`${server.url}?link=${index}#replay=${text}`, { waitUntil: 'load' });
            const { note, title, state, ok } = await refused(page, why);
            check(`a link's replay ${name}: "${note.text}" (${note.shown ? 'shown' : 'hidden'}), the title ` +
                  `plays ("${state}", its brightest grey ${title})`, ok);
        }
        // Pasted into the address of the page already open: the same.
        await page.evaluate((text) => { location.hash = `replay=${text}`; }, kBadLinks[4].text);
        const { note, ok } = await refused(page, kBadLinks[4].why);
        check(`a link opened in the page already open: "${note.text}"`, ok);
        // A day of frames on the title, short of its digest: the page answers
        // while it checks, and Escape stops the check.
        const day = 1727999;
        await page.goto(`${server.url}?day#replay=${base64url(replayBytes({ frames: day, inputs: quietFrames(day) }))}`,
                        { waitUntil: 'load' });
        await waitForState(page, 'checking');
        const progress = await waitFor('the check to tell how far it is', async () => {
            const text = await page.$eval('#message', (message) => message.textContent);
            return /[1-9][0-9]* %/.test(text) ? text : null;
        }, 30000);
        const escaped = Date.now();
        await page.keyboard.press('Escape');
        await waitForState(page, 'running');
        const ms = Date.now() - escaped;
        const title = await titleBrightness(page);
        const hash = await page.evaluate(() => location.hash);
        check(`a replay of a day on the title: "${progress}" while it is checked, Escape stops the check in ${ms} ms ` +
              `and the title plays (brightest grey ${title}), the address without it ("${hash}")`,
              title > 30 && hash === '');
        await checkNoErrors(page, record, 'bad links');
        await page.close();
    } finally {
        await server.close();
    }
}

const kBestKey = 'zelmur-best-score';
const kReplayKey = 'zelmur-best-replay';

async function stored(page) {
    return page.evaluate((keys) => keys.map((key) => localStorage.getItem(key)), [kBestKey, kReplayKey]);
}

// A best score of 50 stored beside `replay`, then a visit.
async function visitWithStored(page, url, replay) {
    await page.evaluate((keys, text) => {
        localStorage.setItem(keys[0], '50');
        localStorage.setItem(keys[1], text);
    }, [kBestKey, kReplayKey], replay);
    await page.goto(url, { waitUntil: 'load' });
    await waitForState(page, 'running');
}

async function refusesStoredReplays(browser, www) {
    const server = await serveFolder(www);
    try {
        const { page, record } = await openGame(browser, server.url);
        await visitWithStored(page, server.url, 'WkxN$UgE');
        const unread = await stored(page);
        const button = await shown(page, '#watch');
        check(`a stored replay that does not read: no "Watch best" (${button ? 'shown' : 'hidden'}), dropped from ` +
              `storage (${JSON.stringify(unread)})`, !button && unread[0] === '50' && unread[1] === null);

        await visitWithStored(page, server.url, base64url(replayBytes({ score: 50 })));
        const offered = await shown(page, '#watch');
        await clickOn(page, '#watch');
        const why = /The best game's replay cannot be watched: the replay does not reach its own digest/;
        const { note, title, state, ok } = await refused(page, why);
        const after = await stored(page);
        const still = await shown(page, '#watch');
        check(`a stored replay of the best that does not reach its digest: "Watch best" ` +
              `${offered ? 'offered' : 'not offered'}, then "${note.text}", the title plays ("${state}", brightest ` +
              `grey ${title}), the replay dropped (${JSON.stringify(after)}, the button ${still ? 'shown' : 'hidden'})`,
              offered && ok && after[0] === '50' && after[1] === null && !still);
        await checkNoErrors(page, record, 'stored replays');
        await page.close();
    } finally {
        await server.close();
    }
}

await runTest(async (options) => {
    const browser = await launchBrowser(options.browser);
    try {
        await refusesLinks(browser.browser, options.www);
        await refusesStoredReplays(browser.browser, options.www);
    } finally {
        await browser.close();
    }
});
