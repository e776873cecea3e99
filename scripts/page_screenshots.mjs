// The README's pictures of the browser page, as players see it: the real
// page (build-web/www) in Chromium, on a phone in portrait and in landscape
// and on a 1920 x 1080 monitor in full screen, at the screens' own pixels.
//   node scripts/page_screenshots.mjs WWW DOCS
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { launchBrowser } from '../tests/web/lib/browsers.mjs';
import { canvasBox, gamePoint } from '../tests/web/lib/canvas_picture.mjs';
import { openGame } from '../tests/web/lib/game_page.mjs';
import { sleep, stopHelpers } from '../tests/web/lib/helpers.mjs';
import { serveFolder } from '../tests/web/lib/static_server.mjs';
import { tap } from '../tests/web/lib/touch.mjs';

const [www, docs] = process.argv.slice(2);
if (!www || !docs) {
    console.error('usage: page_screenshots.mjs WWW DOCS');
    process.exit(2);
}

const kPhone = { isMobile: true, hasTouch: true, deviceScaleFactor: 3 };
const kShots = [
    { file: 'web-phone-portrait.png', viewport: { width: 390, height: 844, ...kPhone } },
    // A few seconds of play, started by a tap.
    { file: 'web-phone-landscape.png', viewport: { width: 844, height: 390, ...kPhone }, playFor: 6000 },
    // Full screen: the whole screen is the page's.
    { file: 'web-fullscreen-1920.png', viewport: { width: 1920, height: 1080, deviceScaleFactor: 1 } },
];

const server = await serveFolder(www);
const browser = await launchBrowser('chromium');
try {
    for (const { file, viewport, playFor } of kShots) {
        const { page } = await openGame(browser.browser, server.url, { viewport });
        await sleep(1000);
        if (playFor) {
            const centre = gamePoint(await canvasBox(page), 400, 300);
            await tap(page, centre.x, centre.y);
            await sleep(playFor);
        }
        writeFileSync(join(docs, file), await page.screenshot({ type: 'png' }));
        console.log(`wrote ${join('docs', file)}`);
        await page.close();
    }
} finally {
    await browser.close();
    await server.close();
    await stopHelpers();
}
