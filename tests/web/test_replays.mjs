// Replays in the page, end to end. A game played in the page (Space, a drag,
// then the arrows under the shots until one is caught, then Escape) offers
// "Watch best" and "Share"; Share puts a link to the page with the game's
// replay in its fragment on the clipboard (Chromium, Firefox), or in a field
// selected for copying where the clipboard is refused (WebKit, refused by a
// stand-in); the desktop's checker verifies the link's replay with the score
// the page showed. The link opened plays the replay at once: the word
// "replay" over the picture, P holding its frames and F playing four in each
// frame's time, to its end with that score as recorded, then the title, the
// fragment gone from the address. And a game kept by the desktop's
// `zelmur --record` (in Xvfb, driven by xdotool) plays in the page to the
// score and digest the desktop recorded.
import { execFile } from 'node:child_process';
import { mkdtempSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { promisify } from 'node:util';
import { launchBrowser } from './lib/browsers.mjs';
import { bestLine, describeLine, playUntilBest } from './lib/best_play.mjs';
import { brightest, canvasBox, gamePoint, kTitleBox, spokePoint, titleBrightness } from './lib/canvas_picture.mjs';
import { startDisplay } from './lib/display.mjs';
import { afterFrames, afterInput, laneNow, openGame, removeBefore, timeouts, titleAfterInput, waitForState }
    from './lib/game_page.mjs';
import { kServerStartMs, scratch, sleep, start, waitFor } from './lib/helpers.mjs';
import { cutOff, describeCut, isCut } from './lib/layout_facts.mjs';
import { checkNoErrors, untilPaused } from './lib/paused_game.mjs';
import { decodePng } from './lib/png.mjs';
import { afterWatching, clickOn, refuseClipboard, replayFrame, replayLabelPixels, replayNote, shown }
    from './lib/replay_page.mjs';
import { check } from './lib/report.mjs';
import { runTest } from './lib/run_test.mjs';
import { serveFolder } from './lib/static_server.mjs';
import { tap } from './lib/touch.mjs';

const run = promisify(execFile);

// How each browser's clipboard is met: Chromium's allowed to the test's
// origin, Firefox's by its testing preference, WebKit's refused by a
// stand-in, which shows the page's other way.
const kClipboard = { chromium: 'copied', firefox: 'copied', webkit: 'shown' };

async function pointAtSpoke(page, lane) {
    const spoke = spokePoint(lane);
    return gamePoint(await canvasBox(page), spoke.x, spoke.y);
}

// The checker's report on a replay's bytes (zelmur-replay's line of JSON).
async function checked(checker, bytes, name) {
    const file = join(scratch, name);
    writeFileSync(file, bytes);
    const { stdout } = await run(checker, [file]).catch((error) => ({ stdout: error.stdout ?? '{}' }));
    return JSON.parse(stdout);
}

// Space, a drag from spoke 0 to spoke 4, then the arrows until a shot is
// caught, then Escape: {best, lane}, the best shown after the end.
async function playAndEnd(page) {
    await page.keyboard.press(' ');
    const title = await titleAfterInput(page);
    const from = await pointAtSpoke(page, 0);
    const to = await pointAtSpoke(page, 4);
    await page.mouse.move(from.x, from.y);
    await page.mouse.down();
    await page.mouse.move(to.x, to.y, { steps: 4 });
    const lane = await laneNow(page, { wanted: 4 });
    await page.mouse.up();
    check(`play: Space starts it (the title's brightest grey ${title}), a drag takes lane 4 (got ${lane})`,
          title < 10 && lane === 4);
    const { line, ms } = await playUntilBest(page);
    await page.keyboard.press('Escape');
    await waitForState(page, 'ended');
    const end = await bestLine(page);
    check(`a shot caught ${(ms / 1000).toFixed(1)} s into play shows ${describeLine(line)}; Escape ends the game ` +
          `with ${describeLine(end)}`, line.shown && end.best > 0);
    return end.best;
}

// Share: {link, how}, how the page gave the link ("copied" or "shown").
async function share(page) {
    await clickOn(page, '#share');
    const note = await waitFor('the page to say where the link went', async () => {
        const now = await replayNote(page);
        return /copied|selected/.test(now.text) ? now : null;
    });
    if (/copied/.test(note.text)) {
        return { how: 'copied', note, link: await page.evaluate(() => navigator.clipboard.readText()) };
    }
    const field = await page.evaluate(() => {
        const input = document.getElementById('share-link');
        return {
            link: input.value,
            shown: !input.hidden,
            selected: document.activeElement === input && input.selectionStart === 0 &&
                      input.selectionEnd === input.value.length,
        };
    });
    return { how: 'shown', note, link: field.shown && field.selected ? field.link : '' };
}

// The frames the replay plays for each of the page's frames, over `frames` of
// them; now and then another timer of the page's counts as one.
async function framesPerFrame(page, frames) {
    // Both read at once, between two of the page's frames.
    const counts = () => page.evaluate(() => [Number(document.getElementById('game').dataset.replayFrame),
                                              window.__browserTestProbe.callbacks.timeout]);
    const [replayed, ticks] = await counts();
    await afterFrames(page, frames);
    const [replayedThen, ticksThen] = await counts();
    return (replayedThen - replayed) / (ticksThen - ticks);
}

// The link opened: the replay plays at once, P holds it, F speeds it, and
// it ends with `best` as recorded, back at the title. `frames`: the replay's.
async function watchLink(browser, link, best, frames) {
    const { page, record } = await openGame(browser, link, { state: 'watching' });
    await afterFrames(page, 4);
    const label = await replayLabelPixels(page);
    const normal = await framesPerFrame(page, 20);
    check(`the link plays its replay at once: the word "replay" shows (${label.yellow} yellow pixels), ` +
          `${normal.toFixed(2)} of its frames a frame (1 wanted)`, label.yellow > 30 && normal > 0.85 && normal <= 1);

    // Held from the picture that shows "paused" on, which the frame that
    // takes the pause draws, then watched for a second: a held replay runs
    // no frame to count.
    await page.keyboard.press('p');
    await untilPaused(page);
    const [held, ticks] = [await replayFrame(page), await timeouts(page)];
    await sleep(1000);
    const [heldAfter, ticksAfter] = [await replayFrame(page), await timeouts(page)];
    await page.keyboard.press('p');
    await afterInput(page);
    const goes = await replayFrame(page);
    check(`P holds the replay at frame ${held} for a second (then ${heldAfter}, ${ticksAfter - ticks} timers run), ` +
          `P again goes on (frame ${goes})`, heldAfter === held && ticksAfter === ticks && goes > held);

    await page.keyboard.press('f');
    await afterInput(page);
    const fast = await framesPerFrame(page, 20);
    check(`F plays ${fast.toFixed(2)} of its frames a frame (4 wanted)`, fast > 3.6 && fast <= 4);

    const end = await afterWatching(page, frames / 4);
    const hash = await page.evaluate(() => location.hash);
    check(`the replay ends "${end.note.text}" (${best} points as recorded wanted), then the title ("${end.state}"), ` +
          `the address without its replay ("${hash}")`,
          end.ended?.score === best && end.ended.asRecorded && end.state === 'running' && hash === '');
    await checkNoErrors(page, record, 'the link watched');
    await page.close();
}

async function sharedGamePlays(browser, options) {
    const server = await serveFolder(options.www);
    const way = kClipboard[options.browser];
    let opened = null;
    try {
        if (options.browser === 'chromium') {
            await browser.defaultBrowserContext().overridePermissions(server.url, ['clipboard-read', 'clipboard-write',
                'clipboard-sanitized-write']);
        }
        opened = await openGame(browser, server.url, { before: way === 'shown' ? [refuseClipboard] : [] });
        const { page, record } = opened;
        const before = await shown(page, '#watch');
        const best = await playAndEnd(page);
        const offered = [await shown(page, '#watch'), await shown(page, '#share')];
        check(`"Watch best" and "Share": ${before ? 'shown' : 'hidden'} before the first game, ` +
              `${offered.map((on) => (on ? 'shown' : 'hidden')).join(' and ')} after it`,
              !before && offered[0] && offered[1]);
        await clickOn(page, '#watch');
        await waitForState(page, 'watching');
        await afterFrames(page, 3);
        const watched = await replayFrame(page);
        await page.keyboard.press('Escape');
        await waitForState(page, 'running');
        const title = await titleBrightness(page);
        check(`"Watch best" plays the game (frame ${watched} shown), Escape goes back to the title (its brightest ` +
              `grey ${title})`, watched >= 3 && title > 30);
        const { how, note, link } = await share(page);
        const prefix = `${server.url}#replay=`;
        check(`Share: "${note.text}" (${way} wanted), a link of ${link.length} characters to the page`,
              how === way && link.startsWith(prefix) && link.length < 2000);
        await checkNoErrors(page, record, 'played and shared');
        await removeBefore(page, opened.before);
        await page.close();
        if (!link.startsWith(prefix)) return;

        const bytes = Buffer.from(link.slice(prefix.length), 'base64url');
        const report = await checked(options.checker, bytes, 'shared.zlmr');
        check(`zelmur-replay on the link's ${bytes.length} bytes: ${JSON.stringify(report)} (verified, score ${best} ` +
              `wanted)`, report.verified === true && report.score === best);
        await watchLink(browser, link, best, report.frames ?? 0);
    } finally {
        if (opened && !opened.page.isClosed()) await opened.page.close();
        await server.close();
    }
}

// xdotool on the test's display.
async function xdotool(display, ...args) {
    const { stdout } = await run('xdotool', args, { env: { ...process.env, DISPLAY: display }, timeout: 5000 });
    return stdout.trim();
}

// The desktop's window, its title line's brightest grey.
async function desktopTitle(display, window) {
    const { stdout } = await run('import', ['-window', window, 'PNG32:-'],
                                 { env: { ...process.env, DISPLAY: display }, encoding: 'buffer', timeout: 5000 });
    return brightest(decodePng(stdout), kTitleBox).grey;
}

// The desktop game with --record: Space until its title goes, a few arrows,
// Escape. Returns the bytes of the one game it kept.
async function keptByDesktop(game) {
    const display = await startDisplay();
    const folder = mkdtempSync(join(scratch, 'kept-'));
    const env = { ...process.env, DISPLAY: display };
    delete env.WAYLAND_DISPLAY;
    // Started beside its sounds.
    const child = start(game, ['--record', folder], { cwd: dirname(game), env });
    const window = await waitFor('the desktop game\'s window', async () => {
        if (child.exitCode !== null) throw new Error(`the desktop game ended (status ${child.exitCode})`);
        return (await xdotool(display, 'search', '--onlyvisible', '--name', '^Zelmur!$').catch(() => '')).split('\n')[0];
    }, kServerStartMs);
    await xdotool(display, 'windowfocus', '--sync', window);
    // The title takes a new random colour every frame, never a dark one two
    // frames running: gone when two looks in a row find it dark. Space is
    // pressed again now and then, as a start on a busy machine may come
    // before the window takes keys; in play it does nothing.
    let dark = 0;
    for (let look = 0; dark < 2; ++look) {
        if (look === 200) throw new Error('the desktop game still shows its title after 200 looks');
        if (look % 20 === 0) await xdotool(display, 'key', 'space');
        dark = (await desktopTitle(display, window)) < 10 ? dark + 1 : 0;
        await sleep(50);
    }
    // Six seconds of play: the cannon fires its first shots.
    for (const key of 'Left Left Right Left Right Right Left Left Right Left Right Right'.split(' ')) {
        await xdotool(display, 'key', key);
        await sleep(500);
    }
    await xdotool(display, 'key', 'Escape');
    await waitFor('the desktop game to quit', () => child.exitCode !== null, 30000);
    const kept = readdirSync(folder).filter((name) => name.endsWith('.zlmr'));
    check(`the desktop game quit with status ${child.exitCode}, keeping ${kept.join(', ') || 'nothing'}`,
          child.exitCode === 0 && kept.length === 1);
    return kept.length === 1 ? readFileSync(join(folder, kept[0])) : null;
}

// A finger's tap in the middle of an element, or of the canvas.
async function tapOn(page, selector) {
    const centre = await page.$eval(selector, (element) => {
        const box = element.getBoundingClientRect();
        return { x: box.left + box.width / 2, y: box.top + box.height / 2 };
    });
    await tap(page, centre.x, centre.y);
}

// Chromium watches on the smallest phone, by touch: a tap on the picture
// pauses and goes on, the Fast button speeds it, and nothing is cut off.
async function tappedOnPhone(page) {
    await tapOn(page, '#game');
    await untilPaused(page);
    const held = await replayFrame(page);
    await sleep(1000);
    const heldAfter = await replayFrame(page);
    await tapOn(page, '#game');
    await afterInput(page);
    const goes = await replayFrame(page);
    check(`320 x 568, by touch: a tap holds the replay at frame ${held} for a second (then ${heldAfter}), ` +
          `a tap again goes on (frame ${goes})`, heldAfter === held && goes > held);
    await tapOn(page, '#replay-fast');
}

async function desktopGamePlays(browser, options) {
    const bytes = await keptByDesktop(options.game);
    if (!bytes) return;
    const report = await checked(options.checker, bytes, 'desktop.zlmr');
    const server = await serveFolder(options.www);
    try {
        const link = `${server.url}#replay=${bytes.toString('base64url')}`;
        const phone = options.browser === 'chromium';
        const viewport = phone ? { width: 320, height: 568, deviceScaleFactor: 2, isMobile: true, hasTouch: true }
                               : undefined;
        const { page, record } = await openGame(browser, link, { state: 'watching', viewport });
        if (phone) {
            await tappedOnPhone(page);
        } else {
            await clickOn(page, '#replay-fast');
        }
        const label = await page.$eval('#replay-fast', (button) => button.textContent);
        const layout = await cutOff(page);
        check(`the Fast button pressed, it says "${label}"; nothing is cut off (${describeCut(layout)})`,
              label === 'Normal speed' && !isCut(layout));
        const end = await afterWatching(page, (report.frames ?? 0) / 4);
        check(`the desktop's game of ${report.frames} frames (score ${report.score}, verified ${report.verified}) ` +
              `plays in the page to "${end.note.text}"`,
              report.verified === true && end.ended?.score === report.score && end.ended.asRecorded);
        await checkNoErrors(page, record, 'the desktop\'s game watched');
        await page.close();
    } finally {
        await server.close();
    }
}

await runTest(async (options) => {
    for (const [name, path] of [['--game', options.game], ['--checker', options.checker]]) {
        if (!path) throw new Error(`${name} PROGRAM is needed: the desktop's build of it`);
    }
    const browser = await launchBrowser(options.browser);
    try {
        await sharedGamePlays(browser.browser, options);
        await desktopGamePlays(browser.browser, options);
    } finally {
        await browser.close();
    }
});
