// One page of WebKit, driven over classic WebDriver (selenium-webdriver's
// client, the browser's `driver`), with the small part of puppeteer's Page
// that the browser tests use, so that a test file reads the same in every
// browser. Each page is a window of its own (all shown, as tabs would not
// be); every command first makes its window the session's current one.
//
// What classic WebDriver lacks is made up for here:
//  - evaluateOnNewDocument: the tests' own web server puts the script in
//    every page it serves (lib/static_server.mjs addPageScript), and so
//    for every page of the test, not only this one, until removed;
//  - console messages, uncaught errors and requests: the page keeps them
//    itself (lib/page_recorder.mjs) and they are read back after each
//    command and every few hundred milliseconds, then handed to on()'s
//    listeners as puppeteer would.
import { Key } from 'selenium-webdriver';
import { Command, Name } from 'selenium-webdriver/lib/command.js';
import { decodePng, encodePng } from './png.mjs';
import { noteLostWebProcess } from './lost_web_process.mjs';
import { info } from './report.mjs';
import { addPageScript, removePageScript } from './static_server.mjs';
import { waitFor } from './helpers.mjs';

// The driver's error, its first line naming the command that failed and the
// driver's own stack where it sent one.
function commandFailed(error, what) {
    if (!(error instanceof Error) || !error.name?.endsWith('Error') || error.commandFailed) return error;
    const message = `${what}: ${error.message || '(no message from the driver)'}` +
        (error.remoteStacktrace ? `; the driver's stack: ${error.remoteStacktrace.slice(0, 600)}` : '');
    const [, ...frames] = (error.stack ?? '').split('\n');
    error.message = message;
    error.stack = [`${error.name}: ${message}`, ...frames].join('\n');
    error.commandFailed = true;
    return error;
}

// The longest a window may take to show its page at a new size.
const kResizeMs = 30000;

const kButtons = { left: 0, middle: 1, right: 2 };
const point = (x, y) => ({ x: Math.round(x), y: Math.round(y) });

// WebDriver's key value for puppeteer's name of a key: "ArrowLeft" is
// Key.ARROW_LEFT, "KeyP" and "Digit1" type "p" and "1", one character itself.
function keyValue(key) {
    if ([...key].length === 1) return key;
    if (key === 'Space') return ' ';
    const code = /^(?:Key([A-Z])|Digit([0-9]))$/.exec(key);
    if (code) return (code[1] ?? code[2]).toLowerCase();
    const name = { Backspace: 'BACK_SPACE' }[key] ?? key.replace(/([a-z])([A-Z])/g, '$1_$2').toUpperCase();
    if (!(name in Key)) throw new Error(`no WebDriver key for "${key}"`);
    return Key[name];
}

// A function and its arguments as a WebDriver script body; the value and
// whatever the page kept since the last read come back together.
function scriptBody(fn, prefix = '') {
    const call = typeof fn === 'function' ? `(${fn})(...args)` : `(${fn})`;
    return `const args = [...arguments];
        return (async () => {
            ${prefix}
            const value = await ${call};
            return { value: value === undefined ? null : value, undefined: value === undefined,
                     kept: window.__browserTestRecord?.take() ?? [] };
        })();`;
}

let touchReported = false;
// Input sources are named afresh for each finger and each wheel step.
let fingers = 0;
let wheels = 0;

export class WebKitPage {
    #browser;
    #listeners = { console: [], pageerror: [], request: [] };
    #closed = false;

    constructor(browser, handle) {
        this.#browser = browser;
        this.handle = handle;
        this.keyboard = new Keyboard(this);
        this.mouse = new Mouse(this);
        this.touchscreen = new Touchscreen(this);
    }

    browser() {
        return this.#browser;
    }

    isClosed() {
        return this.#closed;
    }

    on(event, listener) {
        if (!(event in this.#listeners)) throw new Error(`WebKit pages report no "${event}" events here`);
        this.#listeners[event].push(listener);
        return this;
    }

    // run(fn): fn(the browser's selenium driver) with this page's window
    // current (which WebKit also gives the keyboard's focus). A command that
    // fails says which it was (`what`, or fn's own text): WebKitWebDriver
    // has answered "unknown error" with no message at all.
    async run(fn, { onlyIfCurrent = false, what = null } = {}) {
        if (this.#closed) throw new Error('the page is closed');
        try {
            return await this.#browser.inWindow(this.handle, () => fn(this.#browser.driver), { onlyIfCurrent });
        } catch (error) {
            const failed = commandFailed(error, what ?? String(fn));
            if (await this.#browser.sessionLost()) {
                noteLostWebProcess(`${failed.message}; WebKit said: ${this.#browser.driverLog() || 'nothing'}`);
            }
            throw failed;
        }
    }

    // As puppeteer's, {identifier} for removeScriptToEvaluateOnNewDocument;
    // the same script asked for by two pages is one, removed for both.
    async evaluateOnNewDocument(fn, ...args) {
        return { identifier: addPageScript(`(${fn})(...${JSON.stringify(args)});`) };
    }

    async removeScriptToEvaluateOnNewDocument(identifier) {
        removePageScript(identifier);
    }

    async goto(url) {
        await this.flush();
        await this.run((driver) => driver.get(url));
        await this.#browser.trackProcesses();
        await this.flush();
    }

    async evaluate(fn, ...args) {
        return this.#run(scriptBody(fn), args);
    }

    // $eval(selector, fn, ...args): fn(the first element matching, ...args).
    async $eval(selector, fn, ...args) {
        const prefix = `const element = document.querySelector(${JSON.stringify(selector)});
            if (!element) throw new Error(${JSON.stringify(`no element matches "${selector}"`)});`;
        const body = scriptBody(`(${fn})(element, ...args)`, prefix);
        return this.#run(body, args);
    }

    async #run(body, args) {
        const what = `the script ${JSON.stringify(body.replace(/\s+/g, ' ').slice(0, 160))}`;
        const result = await this.run((driver) => driver.executeScript(body, ...args), { what });
        this.#deliver(result.kept);
        return result.undefined ? undefined : result.value;
    }

    // flush({onlyIfCurrent}): hands what the page kept to the listeners.
    async flush({ onlyIfCurrent = false } = {}) {
        if (this.#closed) return;
        const take = 'return window.__browserTestRecord?.take() ?? [];';
        const kept = await this.run((driver) => driver.executeScript(take), { onlyIfCurrent }).catch(() => []);
        this.#deliver(kept);
    }

    #deliver(kept) {
        for (const entry of kept ?? []) {
            if (entry.kind === 'console') {
                const message = { type: () => entry.type, text: () => entry.text };
                for (const listener of this.#listeners.console) listener(message);
            } else if (entry.kind === 'pageerror') {
                for (const listener of this.#listeners.pageerror) listener(new Error(entry.text));
            } else if (entry.kind === 'request') {
                const request = { url: () => entry.url };
                for (const listener of this.#listeners.request) listener(request);
            } else if (entry.kind === 'pointer') {
                this.lastPointerType = entry.type;
            }
        }
    }

    async title() {
        return this.run((driver) => driver.getTitle());
    }

    // screenshot({clip}): a PNG of the page as shown, or of the clip of it
    // (in the document's CSS pixels). WebKit's picture is the one last drawn,
    // so it is taken once the page has drawn what has changed. WebDriver
    // shows only what is in the window, so a clip that reaches past it is
    // scrolled into view first, and the page scrolled back after.
    async screenshot({ clip } = {}) {
        const scrolled = await this.evaluate((area) => {
            const was = [window.scrollX, window.scrollY];
            const outside = () => area !== null && (area.x < window.scrollX || area.y < window.scrollY ||
                area.x + area.width > window.scrollX + window.innerWidth ||
                area.y + area.height > window.scrollY + window.innerHeight);
            if (outside()) window.scrollTo(area.x, area.y);
            return (window.__browserTestRecord?.painted() ?? Promise.resolve())
                .then(() => ({ was, at: [window.scrollX, window.scrollY], outside: outside() }));
        }, clip ?? null);
        if (!clip) return Buffer.from(await this.run((driver) => driver.takeScreenshot()), 'base64');
        const whole = Buffer.from(await this.run((driver) => driver.takeScreenshot()), 'base64');
        if (scrolled.was.join() !== scrolled.at.join()) {
            await this.evaluate(([x, y]) => window.scrollTo(x, y), scrolled.was);
        }
        if (scrolled.outside) throw new Error(`the clip ${JSON.stringify(clip)} does not fit in the window`);
        const picture = decodePng(whole);
        const x = Math.round(clip.x - scrolled.at[0]);
        const y = Math.round(clip.y - scrolled.at[1]);
        const width = Math.round(clip.width);
        const height = Math.round(clip.height);
        if (x + width > picture.width || y + height > picture.height) {
            throw new Error(`the window's picture is ${picture.width}x${picture.height}, too small for the clip ` +
                            `${width}x${height} at (${x}, ${y})`);
        }
        const data = new Uint8Array(width * height * 4);
        for (let row = 0; row < height; ++row) {
            const from = ((y + row) * picture.width + x) * 4;
            data.set(picture.data.subarray(from, from + width * 4), row * width * 4);
        }
        return encodePng({ width, height, data });
    }

    // setViewport({width, height}): sizes the window so that its page shows
    // width x height CSS pixels, the browser's own bar above it.
    async setViewport({ width, height }) {
        const inner = () => this.evaluate(() => [window.innerWidth, window.innerHeight]);
        let [shownWidth, shownHeight] = await inner();
        const windowOf = (driver) => driver.manage().window();
        const rect = await this.run((driver) => windowOf(driver).getRect());
        let outer = { width: rect.width + width - shownWidth, height: rect.height + height - shownHeight };
        for (let tries = 0; tries < 5 && (shownWidth !== width || shownHeight !== height); ++tries) {
            const before = [shownWidth, shownHeight].join();
            await this.run((driver) => windowOf(driver).setRect({ x: 0, y: 0, ...outer }));
            // The page learns its new size a moment after the window has it,
            // many moments on a busy machine: the size it shows is read once
            // it is the one asked for or another than before, since the next
            // try's window is reckoned from it.
            await waitFor('the window to take its new size', async () => {
                [shownWidth, shownHeight] = await inner();
                return (shownWidth === width && shownHeight === height) || [shownWidth, shownHeight].join() !== before;
            }, kResizeMs, 100).catch(() => {});
            outer = { width: outer.width + width - shownWidth, height: outer.height + height - shownHeight };
        }
        if (shownWidth !== width || shownHeight !== height) {
            throw new Error(`the page shows ${shownWidth}x${shownHeight}, not ${width}x${height}`);
        }
        const { width: outerWidth, height: outerHeight } = await this.run((driver) => windowOf(driver).getRect());
        this.windowSize = { width: outerWidth, height: outerHeight };
        // Sizing a window shows it: a page behind goes back out of sight.
        if (this.hidden) await this.run((driver) => windowOf(driver).minimize());
    }

    async bringToFront() {
        if (this.#closed) throw new Error('the page is closed');
        await this.#browser.bringToFront(this);
    }

    async close() {
        if (this.#closed) return;
        await this.flush();
        await this.#browser.closePage(this);
        this.#closed = true;
    }

    // actions(sources): WebDriver's input sources as they go on the wire;
    // selenium's builder names its wheel once, and each wheel step here needs
    // a source of its own.
    actions(sources) {
        return this.run((driver) => driver.execute(new Command(Name.ACTIONS).setParameter('actions', sources)));
    }

    // Says once how a touch reached the page, as the page's pointer events
    // told it: WebKitGTK may pass WebDriver's touch on as a mouse.
    async reportTouch() {
        if (touchReported) return;
        await this.flush();
        if (!this.lastPointerType) return;
        touchReported = true;
        info(this.lastPointerType === 'touch'
            ? 'a touch (WebDriver pointer actions of type "touch") reached the page as pointerType "touch"'
            : `WebKitWebDriver passes a touch (WebDriver pointer actions of type "touch") to the page as ` +
              `pointerType "${this.lastPointerType}": taps and touch drags here take the mouse's way into the page`);
    }
}

class Keyboard {
    #page;

    constructor(page) {
        this.#page = page;
    }

    #send(actions) {
        return this.#page.actions([{ type: 'key', id: 'keyboard', actions }]);
    }

    down(key) {
        return this.#send([{ type: 'keyDown', value: keyValue(key) }]);
    }

    up(key) {
        return this.#send([{ type: 'keyUp', value: keyValue(key) }]);
    }

    press(key, { delay = 0 } = {}) {
        const value = keyValue(key);
        return this.#send([{ type: 'keyDown', value }, ...(delay ? [{ type: 'pause', duration: delay }] : []),
                           { type: 'keyUp', value }]);
    }
}

class Mouse {
    #page;
    #at = { x: 0, y: 0 };

    constructor(page) {
        this.#page = page;
    }

    #send(actions) {
        return this.#page.actions([{ type: 'pointer', id: 'mouse', parameters: { pointerType: 'mouse' }, actions }]);
    }

    // move(x, y, {steps}): in `steps` even moves from where the mouse is.
    move(x, y, { steps = 1 } = {}) {
        const from = this.#at;
        const moves = [];
        for (let step = 1; step <= steps; ++step) {
            moves.push({ type: 'pointerMove', duration: 0,
                         ...point(from.x + ((x - from.x) * step) / steps, from.y + ((y - from.y) * step) / steps) });
        }
        this.#at = { x, y };
        return this.#send(moves);
    }

    down({ button = 'left' } = {}) {
        return this.#send([{ type: 'pointerDown', button: kButtons[button] }]);
    }

    up({ button = 'left' } = {}) {
        return this.#send([{ type: 'pointerUp', button: kButtons[button] }]);
    }

    click(x, y, { button = 'left', delay = 0 } = {}) {
        this.#at = { x, y };
        return this.#send([{ type: 'pointerMove', duration: 0, ...point(x, y) },
                           { type: 'pointerDown', button: kButtons[button] },
                           ...(delay ? [{ type: 'pause', duration: delay }] : []),
                           { type: 'pointerUp', button: kButtons[button] }]);
    }

    // wheel({deltaX, deltaY}): WebDriver's wheel, where the mouse is. Each
    // step comes from a wheel of its own: WebKitWebDriver passes on only the
    // first scroll of a wheel input source (measured with 2.50: a second
    // scroll of the same source, alone or in one sequence, reaches no page).
    wheel({ deltaX = 0, deltaY = 0 } = {}) {
        return this.#page.actions([{ type: 'wheel', id: `wheel${++wheels}`, actions: [
            { type: 'scroll', origin: 'viewport', ...point(this.#at.x, this.#at.y),
              deltaX: Math.round(deltaX), deltaY: Math.round(deltaY) },
        ] }]);
    }
}

class Touchscreen {
    #page;

    constructor(page) {
        this.#page = page;
    }

    // touchStart(x, y): a finger put down; {move(x, y), end()}.
    async touchStart(x, y) {
        const page = this.#page;
        const id = `finger${++fingers}`;
        const send = (actions) => page.actions([{ type: 'pointer', id, parameters: { pointerType: 'touch' }, actions }]);
        await send([{ type: 'pointerMove', duration: 0, ...point(x, y) }, { type: 'pointerDown', button: 0 }]);
        await page.reportTouch();
        return {
            move: (px, py) => send([{ type: 'pointerMove', duration: 0, ...point(px, py) }]),
            end: () => send([{ type: 'pointerUp', button: 0 }]),
        };
    }

    async tap(x, y) {
        const finger = await this.touchStart(x, y);
        await finger.end();
    }
}
