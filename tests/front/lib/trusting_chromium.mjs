// Debian's Chromium, headless through puppeteer-core (installed for the
// browser tests in tests/web), set up as the browser tests set it up
// (tests/web/lib/browsers.mjs) and further: the front's name leads to this
// machine, and the test's authority's key is trusted, so that the page is a
// secure origin of its own with its service worker; and the protocol of
// every answer (h2, http/1.1) is kept, as the DevTools protocol reports it.
import { createRequire } from 'node:module';
import { existsSync } from 'node:fs';
import { kViewport } from '../../web/lib/browsers.mjs';
import { kServerStartMs, track, untrack } from '../../web/lib/helpers.mjs';

const puppeteer = createRequire(new URL('../../web/package.json', import.meta.url))('puppeteer-core');
const kChromium = '/usr/bin/chromium';

// launchTrustingChromium(authority): { browser, close() }.
export async function launchTrustingChromium(authority) {
    if (!existsSync(kChromium)) throw new Error(`Chromium is not installed (looked for ${kChromium})`);
    const args = [
        '--no-first-run', '--disable-background-networking', '--disable-component-update', '--disable-sync',
        '--enable-unsafe-swiftshader',
        // A chain that holds this key is taken whatever its errors (node's
        // clients of the test check the chain and the name).
        `--ignore-certificate-errors-spki-list=${authority.spki}`,
        `--host-resolver-rules=MAP ${authority.name} 127.0.0.1`,
        // HTTP/2 over TCP as nginx serves it, never QUIC.
        '--disable-quic',
    ];
    if (process.getuid?.() === 0) args.push('--no-sandbox');
    const browser = await puppeteer.launch({
        executablePath: kChromium, headless: true, args, defaultViewport: kViewport, timeout: kServerStartMs,
    });
    const pid = browser.process()?.pid;
    if (pid) track(pid);
    return {
        browser,
        async close() {
            await browser.close().catch(() => {});
            if (pid) untrack(pid);
        },
    };
}

// recordProtocols(page): a Map from each URL the page loaded over the
// network to { protocol, status, security } as Chromium received it,
// filled as the page goes on.
export async function recordProtocols(page) {
    const answers = new Map();
    const session = await page.createCDPSession();
    session.on('Network.responseReceived', ({ response }) => {
        answers.set(response.url, {
            protocol: response.protocol, status: response.status, security: response.securityState,
            fromServiceWorker: response.fromServiceWorker,
        });
    });
    await session.send('Network.enable');
    return answers;
}
