// The player's input in the browser, read back from the picture as the
// desktop tests read it (tests/e2e/test_play.sh): Space, a click and a tap
// start play from the title; Left, Right, the wheel, a mouse drag and a
// touch drag move the highlighted lane (14 lanes at the start, the tunnel at
// rest).
import { kViewport, launchBrowser } from './lib/browsers.mjs';
import { canvasBox, canvasPicture, gamePoint, highlightLane, spokePoint, titleBrightness } from './lib/canvas_picture.mjs';
import { afterFrames, laneNow, openGame, titleAfterInput, uncaughtErrors } from './lib/game_page.mjs';
import { sleep, waitFor } from './lib/helpers.mjs';
import { check, info } from './lib/report.mjs';
import { tap, touchStart } from './lib/touch.mjs';
import { runTest } from './lib/run_test.mjs';
import { serveFolder } from './lib/static_server.mjs';

const kLanes = 14;
const wrap = (lane) => ((lane % kLanes) + kLanes) % kLanes;

// The longest the page may take to refit its canvas to a resized window: a
// rendering step of the browser's; only a page that never refits reaches it.
const kRefitMs = 30000;


async function pointAtSpoke(page, lane) {
    const spoke = spokePoint(lane);
    return gamePoint(await canvasBox(page), spoke.x, spoke.y);
}

// The three ways to start play, each on a fresh page, and the steering then
// played on that page while it is still in front (a game put behind another
// page pauses).
const kStarts = [
    { name: 'Space', start: (page) => page.keyboard.press(' '), then: [keysAndWheel] },
    { name: 'a click', start: async (page) => {
        const centre = gamePoint(await canvasBox(page), 400, 300);
        await page.mouse.click(centre.x, centre.y);
    }, then: [mouseDrag, dragInLargerWindow] },
    { name: 'a tap', start: async (page) => {
        const centre = gamePoint(await canvasBox(page), 400, 300);
        await tap(page, centre.x, centre.y);
    }, then: [touchDrag] },
];

async function startsPlay(browser, url, { name, start }) {
    const { page, record } = await openGame(browser, url);
    const before = await titleBrightness(page);
    await start(page);
    const after = await titleAfterInput(page);
    check(`${name} starts play: the title line goes (brightest grey ${before} before, ${after} after)`,
          before > 30 && after < 10);
    const errors = await uncaughtErrors(page, record);
    check(`${name}: no uncaught error (${errors.join(' | ') || 'none'})`, errors.length === 0);
    return page;
}

async function titleHighlightWanders(browser, url) {
    const { page } = await openGame(browser, url);
    // One lane a frame: after a whole turn of 14 frames it is back where it
    // was, so a slow machine may read the same lane twice; it moves if any
    // of a few readings differ.
    const lanes = [];
    for (let i = 0; i < 5 && new Set(lanes).size < 2; ++i) {
        if (i > 0) await afterFrames(page, 3);
        lanes.push(highlightLane(await canvasPicture(page)));
    }
    check(`title: the highlight moves by itself (lanes ${lanes.join(', ')})`,
          lanes.every((lane) => lane >= 0) && new Set(lanes).size > 1);
    await page.close();
}

async function keysAndWheel(page) {
    const start = await laneNow(page);
    const still = await laneNow(page);
    check(`play: the highlight stands still (lane ${start}, then ${still})`, start >= 0 && start === still);
    await page.keyboard.press('ArrowRight');
    const right = await laneNow(page, { wanted: wrap(start + 1) });
    check(`Right moves one lane up (${start} -> ${right})`, right === wrap(start + 1));
    await page.keyboard.press('ArrowLeft');
    await page.keyboard.press('ArrowLeft');
    const left = await laneNow(page, { wanted: wrap(start - 1) });
    check(`Left twice moves two lanes down (${right} -> ${left})`, left === wrap(start - 1));

    // The wheel up (deltaY < 0) moves up, as SFML's positive wheel delta does.
    const over = gamePoint(await canvasBox(page), 400, 100);
    await page.mouse.move(over.x, over.y);
    for (let i = 0; i < 3; ++i) {
        await page.mouse.wheel({ deltaY: -100 });
        await sleep(80);
    }
    const up = await laneNow(page, { wanted: wrap(left + 3) });
    check(`the wheel up three steps moves three lanes up (${left} -> ${up})`, up === wrap(left + 3));
    for (let i = 0; i < 5; ++i) {
        await page.mouse.wheel({ deltaY: 100 });
        await sleep(80);
    }
    const down = await laneNow(page, { wanted: wrap(up - 5) });
    check(`the wheel down five steps moves five lanes down, round lane 0 (${up} -> ${down})`,
          down === wrap(up - 5));
}

async function mouseDrag(page) {
    const from = await pointAtSpoke(page, 2);
    await page.mouse.move(from.x, from.y);
    await page.mouse.down();
    for (const lane of [5, 10, 7]) {
        const to = await pointAtSpoke(page, lane);
        await page.mouse.move(to.x, to.y, { steps: 4 });
        const now = await laneNow(page, { wanted: lane });
        check(`a mouse drag over spoke ${lane} takes lane ${lane} (got ${now})`, now === lane);
    }
    await page.mouse.up();
    const away = await pointAtSpoke(page, 2);
    await page.mouse.move(away.x, away.y, { steps: 4 });
    const kept = await laneNow(page);
    check(`moving the mouse without a button keeps lane 7 (got ${kept})`, kept === 7);
}

async function touchDrag(page) {
    const from = await pointAtSpoke(page, 3);
    const touch = await touchStart(page, from.x, from.y);
    for (const lane of [4, 11, 8]) {
        const to = await pointAtSpoke(page, lane);
        await touch.move(to.x, to.y);
        const now = await laneNow(page, { wanted: lane });
        check(`a touch drag over spoke ${lane} takes lane ${lane} (got ${now})`, now === lane);
    }
    await touch.end();
    const kept = await laneNow(page);
    check(`lifting the finger keeps lane 8 (got ${kept})`, kept === 8);
}

// The page scales the canvas to the window: a drag still takes the lane under
// the pointer, read from the scaled picture.
async function dragInLargerWindow(page) {
    const before = await canvasBox(page);
    await page.setViewport({ ...kViewport, width: 1000, height: 850 });
    // The page fits the canvas to the window at the browser's next rendering
    // step after the resize, which a busy machine may hold up for seconds.
    let box = before;
    await waitFor('the canvas to fit the larger window', async () => {
        box = await canvasBox(page);
        return box.width !== before.width || box.height !== before.height;
    }, kRefitMs).catch(() => {});
    check(`window 1000x850: the canvas grows with it (${box.width}x${box.height}, ${before.width}x${before.height} before)`,
          box.width > before.width && box.height > before.height);
    const from = await pointAtSpoke(page, 0);
    await page.mouse.move(from.x, from.y);
    await page.mouse.down();
    for (const lane of [4, 11]) {
        const to = await pointAtSpoke(page, lane);
        await page.mouse.move(to.x, to.y, { steps: 4 });
        const now = await laneNow(page, { wanted: lane });
        check(`canvas shown at ${box.width}x${box.height}: a drag over spoke ${lane} takes lane ${lane} (got ${now})`,
              now === lane);
    }
    await page.mouse.up();
    await page.setViewport(kViewport);
}

await runTest(async (options) => {
    const server = await serveFolder(options.www);
    const browser = await launchBrowser(options.browser);
    try {
        await titleHighlightWanders(browser.browser, server.url);
        for (const way of kStarts) {
            const page = await startsPlay(browser.browser, server.url, way);
            for (const steer of way.then) await steer(page);
            await page.close();
        }
        info(`the pages' requests: ${server.requests.length}`);
    } finally {
        await browser.close();
        await server.close();
    }
});
