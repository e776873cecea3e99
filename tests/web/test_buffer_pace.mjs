// The drawing buffer follows the pace the page keeps, driven by a stand-in
// for the page's clock (lib/pace_stand_in.mjs) rather than by how fast this
// machine draws: on a laptop's screen at 2 the buffer starts at its 2040 x
// 1530 pixels; with every frame late the title takes no step, play steps it
// down a fifth of its side at a time, two seconds of play apart, to the
// picture's 800 x 600 and no further; with every frame on time again it
// steps back up, after ten seconds of play. The rule's every case is in
// src/platform/web/tests/page_pace.test.js; this is the page wired to it.
// Chromium only: the rule is the page's own script, the same in every engine,
// and the buffer's sizes on every screen are test_screens.mjs's. About 25 s.
import { launchBrowser } from './lib/browsers.mjs';
import { bufferSteps, recordBufferSteps } from './lib/buffer_steps.mjs';
import { afterFrames, afterInput, openGame, uncaughtErrors } from './lib/game_page.mjs';
import { waitFor } from './lib/helpers.mjs';
import { paceStandIn, setFramePace } from './lib/pace_stand_in.mjs';
import { check } from './lib/report.mjs';
import { runTest } from './lib/run_test.mjs';
import { serveFolder } from './lib/static_server.mjs';

const kLaptop = { width: 1280, height: 800, deviceScaleFactor: 2 };
const kScreenPixels = '2040x1530';
const kStepsDown = ['1632x1224', '1306x979', '1044x783', '836x627', '800x600'];
// Frames of the stand-in's pace in the seconds the rule waits: two late
// seconds at 10 frames a second, ten seconds on time at 20.
const kLateFramesBetweenSteps = 20;
const kOnTimeFramesBeforeAStepUp = 200;

const bufferOf = (page) => page.evaluate(() => `${document.getElementById('game').width}x${document.getElementById('game').height}`);

async function untilSteps(page, count, frames) {
    return waitFor(`${count} steps of the drawing buffer`, async () => {
        const steps = await bufferSteps(page);
        return steps.length >= count ? steps : null;
    }, 10000 + 500 * frames);
}

async function followsThePace(browser, url) {
    const { page, record } = await openGame(browser, url, { viewport: kLaptop, before: [paceStandIn] });
    await recordBufferSteps(page);
    check(`a laptop at 2: the drawing buffer starts at the screen's pixels, ${kScreenPixels} (it is ${await bufferOf(page)})`,
          (await bufferOf(page)) === kScreenPixels);

    await setFramePace(page, 100);
    await afterFrames(page, 60);
    const onTitle = await bufferSteps(page);
    check(`every frame late on the title for 60 frames: no step (${onTitle.length} taken)`, onTitle.length === 0);

    await page.keyboard.press(' ');
    await afterInput(page);
    const down = await untilSteps(page, kStepsDown.length, 30 * kStepsDown.length);
    await afterFrames(page, kLateFramesBetweenSteps + 5);
    const after = await bufferSteps(page);
    check(`every frame late in play: down a step at a time to the picture's size (${after.map((s) => s.size).join(', ')})`,
          after.map((s) => s.size).join() === kStepsDown.join());
    const gaps = down.slice(1).map((step, i) => step.frame - down[i].frame);
    check(`each step down ${kLateFramesBetweenSteps} late frames or more after the one before (${gaps.join(', ')})`,
          gaps.every((gap) => gap >= kLateFramesBetweenSteps));

    const onTimeFrom = await setFramePace(page, 50);
    const up = (await untilSteps(page, kStepsDown.length + 1, kOnTimeFramesBeforeAStepUp + 40))[kStepsDown.length];
    check(`every frame on time again: a step up to ${up.size} (836x627 wanted) after ${up.frame - onTimeFrom} frames ` +
          `(${kOnTimeFramesBeforeAStepUp} at least)`,
          up.size === '836x627' && up.frame - onTimeFrom >= kOnTimeFramesBeforeAStepUp);

    const errors = await uncaughtErrors(page, record);
    check(`no uncaught error (${errors.join(' | ') || 'none'})`, errors.length === 0);
    await page.close();
}

await runTest(async (options) => {
    const server = await serveFolder(options.www);
    const browser = await launchBrowser(options.browser);
    try {
        await followsThePace(browser.browser, server.url);
    } finally {
        await browser.close();
        await server.close();
    }
});
