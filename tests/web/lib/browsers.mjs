// Launches Debian's browsers: through puppeteer-core, Chromium headless over
// the DevTools protocol and Firefox ESR headed on a virtual display over
// WebDriver BiDi; and WebKitGTK's MiniBrowser on a virtual display over
// classic WebDriver (lib/webkit_browser.mjs, with a page offering the part
// of puppeteer's that the tests use). Each is set up so that WebGL and Web
// Audio run without a GPU or a sound card and without reaching past this
// machine.
import puppeteer from 'puppeteer-core';
import { existsSync } from 'node:fs';
import { startDisplay } from './display.mjs';
import { kServerStartMs, track, untrack } from './helpers.mjs';
import { startSoundServer } from './sound_server.mjs';
import { launchWebKit } from './webkit_browser.mjs';

export const kBrowsers = ['chromium', 'firefox', 'webkit'];

// The page fits its canvas to the window above the line of controls: this
// window shows it at 800x600, one screen pixel for each of the game's.
export const kViewport = { width: 800, height: 700, deviceScaleFactor: 1 };

const kChromiumPaths = ['/usr/bin/chromium'];
const kFirefoxPaths = ['/usr/bin/firefox-esr', '/usr/lib/firefox-esr/firefox-esr'];

function firstExisting(paths, what) {
    const found = paths.find((path) => existsSync(path));
    if (!found) throw new Error(`${what} is not installed (looked for ${paths.join(', ')})`);
    return found;
}

// What a launch can take away, to see how the page copes without it.
export const kMissingFeatures = ['webgl', 'webassembly'];

async function launchChromium(missing) {
    const args = [
        // No background connections: this machine reaches no network.
        '--no-first-run', '--disable-background-networking', '--disable-component-update', '--disable-sync',
    ];
    // WebGL comes through SwiftShader, the software renderer, which Chromium
    // otherwise keeps for trusted pages only.
    args.push(missing === 'webgl' ? '--disable-3d-apis' : '--enable-unsafe-swiftshader');
    // Without a JIT, V8 offers no WebAssembly at all.
    if (missing === 'webassembly') args.push('--js-flags=--jitless');
    // The sandbox cannot start as root.
    if (process.getuid?.() === 0) args.push('--no-sandbox');
    return puppeteer.launch({
        executablePath: firstExisting(kChromiumPaths, 'Chromium'),
        headless: true,
        args,
        defaultViewport: kViewport,
        // As long as a helper server may take to start, not puppeteer's 30 s.
        timeout: kServerStartMs,
    });
}

async function launchFirefox(missing, devicePixelRatio) {
    // Headless, or on a display with only a software renderer, Firefox turns
    // WebGL off unless forced; and it runs an audio context only with a real
    // output, here a private sound server's null sink.
    const display = await startDisplay();
    const pulseServer = await startSoundServer();
    const env = { ...process.env, DISPLAY: display, PULSE_SERVER: pulseServer };
    delete env.WAYLAND_DISPLAY;
    return puppeteer.launch({
        browser: 'firefox',
        protocol: 'webDriverBiDi',
        executablePath: firstExisting(kFirefoxPaths, 'Firefox ESR'),
        headless: false,
        // As long as a helper server may take to start, not puppeteer's 30 s,
        // which Firefox on a display of its own on a busy machine may near.
        timeout: kServerStartMs,
        env,
        extraPrefsFirefox: {
            'webgl.force-enabled': missing !== 'webgl',
            'webgl.disabled': missing === 'webgl',
            'javascript.options.wasm': missing !== 'webassembly',
            // A touch screen, so that touch input reaches the page as touch events.
            'dom.w3c_touch_events.enabled': 1,
            // The clipboard read back by a test, with no paste prompt.
            'dom.events.testing.asyncClipboard': true,
            // A screen of that many pixels to the page's one, where asked.
            ...(devicePixelRatio ? { 'layout.css.devPixelsPerPx': String(devicePixelRatio) } : {}),
        },
        defaultViewport: kViewport,
    });
}

// launchBrowser(name, {missing, devicePixelRatio}): {name, browser, close()},
// without one of kMissingFeatures if asked; Firefox on a screen of
// `devicePixelRatio` pixels to the page's one, if given. What the browser
// needed (the display, the sound server) stays up until stopHelpers().
export async function launchBrowser(name, { missing = '', devicePixelRatio = 0 } = {}) {
    if (!kBrowsers.includes(name)) throw new Error(`unknown browser "${name}" (${kBrowsers.join(', ')})`);
    if (name === 'webkit') {
        const browser = await launchWebKit({ missing, viewport: kViewport });
        return { name, browser, close: () => browser.close() };
    }
    const browser = name === 'chromium' ? await launchChromium(missing) : await launchFirefox(missing, devicePixelRatio);
    const pid = browser.process()?.pid;
    if (pid) track(pid);
    return {
        name,
        browser,
        async close() {
            await browser.close().catch(() => {});
            if (pid) untrack(pid);
        },
    };
}
