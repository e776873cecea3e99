// One page of the game, opened with the test's probes attached and with
// everything it does recorded: every request, console errors, uncaught
// errors. The page tells its own state in document.body.dataset.state.
import { pageProbes } from './page_probes.mjs';
import { sleep, waitFor } from './helpers.mjs';

// openGame(browser, url, {viewport}): {page, record}, once the game runs,
// in a window of `viewport` (puppeteer's) if given.
export async function openGame(browser, url, { viewport } = {}) {
    const page = await browser.newPage();
    if (viewport) await page.setViewport(viewport);
    const record = { requests: [], consoleErrors: [], pageErrors: [] };
    page.on('request', (request) => record.requests.push(request.url()));
    page.on('console', (message) => {
        if (message.type() === 'error') record.consoleErrors.push(message.text());
    });
    page.on('pageerror', (error) => record.pageErrors.push(String(error?.message ?? error)));
    await page.evaluateOnNewDocument(pageProbes);
    await page.goto(url, { waitUntil: 'load' });
    await waitForState(page, 'running');
    return { page, record };
}

export async function pageState(page) {
    return page.evaluate(() => document.body.dataset.state ?? '');
}

// waitForState(page, state): waits for the page to report `state`; a page
// that reports "unsupported" instead ends the wait with its message.
export async function waitForState(page, state, ms = 20000) {
    await waitFor(`the page's state "${state}"`, async () => {
        const now = await pageState(page);
        if (now === 'unsupported' && state !== 'unsupported') {
            const text = await page.$eval('#message', (element) => element.textContent);
            throw new Error(`the page says it cannot run here: ${text}`);
        }
        return now === state;
    }, ms);
}

// listen(page, ms): what the page's audio output carried (page_probes.mjs).
export async function listen(page, ms) {
    return page.evaluate((time) => window.__browserTestProbe.listen(time), ms);
}

// What the page has run and made so far (page_probes.mjs).
export async function probeCounts(page) {
    return page.evaluate(() => {
        const probe = window.__browserTestProbe;
        return {
            callbacks: { ...probe.callbacks },
            contextStates: [...probe.contexts].map((context) => context.state),
            rejections: [...probe.rejections],
            errors: [...probe.errors],
        };
    });
}

// The uncaught errors of a page, whichever way the browser reported them.
export async function uncaughtErrors(page, record) {
    const { rejections, errors } = await probeCounts(page);
    return [...new Set([...record.pageErrors, ...errors, ...rejections])];
}

// A moment for the game to show what an input did: two frames at its 20
// frames a second, and then some.
export const afterInput = () => sleep(250);

export function round(value, digits = 4) {
    return Number(value.toFixed(digits));
}
