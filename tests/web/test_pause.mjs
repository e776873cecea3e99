// Pausing the game in the browser: P pauses play (the picture holds with
// "paused" at its centre, nothing is drawn or run, the sound is silent, the
// screen is let go) and P, Space, a click or a tap resume it; P on the title
// does nothing.
import { launchBrowser } from './lib/browsers.mjs';
import { afterInput, openGame } from './lib/game_page.mjs';
import {
    afterPause, centre, checkNoErrors, checkPaused, checkPlaying, kMovingFrames, kWordPixels, startPlaying, watch,
    watchDrawsAndWakeLocks,
} from './lib/paused_game.mjs';
import { check, info } from './lib/report.mjs';
import { runTest } from './lib/run_test.mjs';
import { serveFolder } from './lib/static_server.mjs';
import { tap } from './lib/touch.mjs';

// P, Space, a click and a tap each resume a game paused with P.
const kResumes = [
    { name: 'P', resume: (page) => page.keyboard.press('p') },
    { name: 'Space', resume: (page) => page.keyboard.press(' ') },
    { name: 'a click', resume: async (page) => { const c = await centre(page); await page.mouse.click(c.x, c.y); } },
    { name: 'a tap', resume: async (page) => { const c = await centre(page); await tap(page, c.x, c.y); } },
];

async function pauseAndResume(browser, url) {
    const { page, record } = await startPlaying(browser, url);
    const playing = await checkPlaying(page, 'play');
    const wake = playing.state;
    if (wake.hasWakeLock) {
        info(`the Screen Wake Lock during play: ${wake.wakeLocksHeld} held, ${wake.wakeLocksAsked} asked for, ${wake.wakeLockRefusals} refused`);
        check(`play: the screen is kept on (${wake.wakeLocksHeld} wake lock held, ${wake.wakeLockRefusals} refused)`,
              wake.wakeLocksHeld === 1 || wake.wakeLockRefusals > 0);
    } else {
        info('this browser offers no Screen Wake Lock');
    }
    for (const { name, resume } of kResumes) {
        await page.keyboard.press('p');
        await afterPause(page);
        const paused = await checkPaused(page, `P, then resumed by ${name}: while paused`);
        if (wake.hasWakeLock) {
            check(`paused: the screen is let go (${paused.wakeLocksHeld} wake locks held)`, paused.wakeLocksHeld === 0);
        }
        await resume(page);
        await afterInput(page);
        await checkPlaying(page, `${name} resumes`);
    }
    await checkNoErrors(page, record, 'pausing and resuming');
    await page.close();
}

async function titleIgnoresP(browser, url) {
    const { page } = await openGame(browser, url);
    await watchDrawsAndWakeLocks(page);
    await page.keyboard.press('p');
    await afterInput(page);
    const title = await watch(page, 1000, { frames: kMovingFrames });
    check(`title: P does nothing, the title goes on moving (${title.changed} pixels changed in 1 s and ` +
          `${title.frames} frames)`,
          title.changed > 100);
    check(`title: no "paused" (${title.word} white pixels)`, title.word < kWordPixels / 2);
    await page.close();
}

await runTest(async (options) => {
    const server = await serveFolder(options.www);
    const browser = await launchBrowser(options.browser);
    try {
        await titleIgnoresP(browser.browser, server.url);
        await pauseAndResume(browser.browser, server.url);
    } finally {
        await browser.close();
        await server.close();
    }
});
