// The player's settings in the page: S on the title opens the game's
// settings screen over it; left and right given to A and D there are kept
// in the browser's storage at once, in the text the desktop keeps in its
// file; after a reload the Settings button opens the same screen, and in
// play A and D steer while the arrows do nothing; a stored text that does
// not read starts the page with the defaults and one line on its console.
import { launchBrowser } from './lib/browsers.mjs';
import { brightest, canvasArea, titleBrightness } from './lib/canvas_picture.mjs';
import { afterInput, laneNow, openGame, titleAfterInput, waitForState } from './lib/game_page.mjs';
import { check, info } from './lib/report.mjs';
import { runTest } from './lib/run_test.mjs';
import { serveFolder } from './lib/static_server.mjs';

const kSettingsKey = 'zelmur-settings';
const kLanes = 14;
// Where the screen writes "settings", white on its black veil (view/settings_screen.cpp).
const kWord = { x: 160, y: 90, w: 160, h: 21 };

async function settingsShown(page) {
    await afterInput(page);
    const word = brightest(await canvasArea(page, kWord)).grey;
    const title = await titleBrightness(page);
    return { shown: word >= 240 && title < 10, word: Math.round(word), title };
}

async function stored(page) {
    return page.evaluate((key) => localStorage.getItem(key), kSettingsKey);
}

// A real click on the page's Settings button, as a player's mouse makes it.
async function clickSettingsButton(page) {
    const centre = await page.$eval('#settings', (button) => {
        const box = button.getBoundingClientRect();
        return { x: box.left + box.width / 2, y: box.top + box.height / 2 };
    });
    await page.mouse.click(centre.x, centre.y);
}

async function keys(page, names) {
    for (const name of names) await page.keyboard.press(name);
}

// In play: `left` steers one lane down and `right` one up; the two `unused` move nothing.
async function steers(page, label, { left, right, unused }) {
    const start = await laneNow(page);
    await page.keyboard.press(left);
    const down = await laneNow(page, { wanted: (start + kLanes - 1) % kLanes });
    await keys(page, unused);
    const still = await laneNow(page);
    await page.keyboard.press(right);
    const up = await laneNow(page, { wanted: start });
    check(`${label}: ${left} steers down (lane ${start} to ${down}), ${unused.join(' and ')} do nothing ` +
          `(lane ${still}), ${right} steers up (lane ${up})`,
          down === (start + kLanes - 1) % kLanes && still === down && up === start);
}

async function rememberedAfterReload(browser, url) {
    const { page } = await openGame(browser, url);
    await page.keyboard.press('s');
    const opened = await settingsShown(page);
    check(`S on the title opens the settings screen (its word ${opened.word}, the title ${opened.title})`, opened.shown);
    check('nothing is kept before a change', (await stored(page)) === null);
    await keys(page, ['Enter', 'a', 'ArrowDown', 'Enter', 'd']);
    // A key that another action has is refused: pause keeps P.
    await keys(page, ['ArrowDown', 'ArrowDown', 'Enter', 'a', 'Escape', 'Escape']);
    await afterInput(page);
    const text = await stored(page);
    info(`stored "${kSettingsKey}": ${JSON.stringify(text)}`);
    check('the screen kept left = a and right = d at once, and pause = p',
          /^zelmur settings 1\n/.test(text ?? '') && /\nleft = a\n/.test(text) && /\nright = d\n/.test(text) &&
          /\npause = p\n/.test(text));
    const closed = await settingsShown(page);
    check(`Escape closes the screen: the title again (its brightest grey ${closed.title})`, closed.title > 30);

    await page.goto(url, { waitUntil: 'load' });
    await waitForState(page, 'running');
    await clickSettingsButton(page);
    const button = await settingsShown(page);
    check(`reloaded: the Settings button opens the screen (its word ${button.word})`, button.shown);
    await page.keyboard.press('Escape');
    check(`reloaded: Escape closes it, the page still runs`, (await settingsShown(page)).title > 30);
    await page.keyboard.press(' ');
    check('reloaded: Space starts play', (await titleAfterInput(page)) < 10);
    await steers(page, 'reloaded, in play', { left: 'a', right: 'd', unused: ['ArrowLeft', 'ArrowRight'] });
    await page.close();
}

// Run ahead of the page's scripts: a stored text that does not read (a
// letter the settings have no key for), and the console's warnings kept.
function storeBadText() {
    localStorage.setItem('zelmur-settings', 'zelmur settings 1\nleft = \u00e9\n');
    window.__settingsWarnings = [];
    const warn = console.warn.bind(console);
    console.warn = (...words) => {
        window.__settingsWarnings.push(words.join(' '));
        warn(...words);
    };
}

async function badTextGivesDefaults(browser, url) {
    const { page } = await openGame(browser, url, { before: [storeBadText] });
    const warnings = await page.evaluate(() => window.__settingsWarnings);
    info(`console warnings: ${JSON.stringify(warnings)}`);
    check('a stored text that does not read: one line on the console, the defaults used',
          warnings.length === 1 && warnings[0].includes('do not read') && warnings[0].includes('defaults'));
    await page.keyboard.press(' ');
    await titleAfterInput(page);
    await steers(page, 'with the defaults', { left: 'ArrowLeft', right: 'ArrowRight', unused: ['a', 'd'] });
    await page.close();
}

await runTest(async (options) => {
    const browser = await launchBrowser(options.browser);
    try {
        // Each on a server, and so an origin and a storage, of its own.
        for (const part of [rememberedAfterReload, badTextGivesDefaults]) {
            const server = await serveFolder(options.www);
            try {
                await part(browser.browser, server.url);
            } finally {
                await server.close();
            }
        }
    } finally {
        await browser.close();
    }
});
