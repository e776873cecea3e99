// A small client of classic W3C WebDriver (HTTP and JSON), enough for the
// browser tests to drive WebKitGTK's WebKitWebDriver, which puppeteer does
// not speak to. One session; its commands go out one at a time, as a
// driver runs them, so that a command never lands in another page's window.
import { sleep } from './helpers.mjs';

// The most one command may take before the test calls the driver stuck:
// far above a page load or a script's few seconds of listening.
const kCommandMs = 120000;

export class WebDriverError extends Error {
    constructor(what, status, value) {
        super(`${what}: ${value?.error ?? `HTTP ${status}`}: ${value?.message ?? JSON.stringify(value)}`);
        this.error = value?.error ?? '';
    }
}

async function request(base, method, path, body) {
    let response;
    try {
        response = await fetch(base + path, {
            method,
            headers: body === undefined ? {} : { 'Content-Type': 'application/json; charset=utf-8' },
            body: body === undefined ? undefined : JSON.stringify(body),
            signal: AbortSignal.timeout(kCommandMs),
        });
    } catch (error) {
        throw new Error(`WebDriver ${method} ${path} got no answer: ${error?.cause?.message ?? error.message}`);
    }
    const text = await response.text();
    let value = null;
    try {
        value = JSON.parse(text).value;
    } catch {
        throw new WebDriverError(`${method} ${path}`, response.status, { message: text.slice(0, 300) });
    }
    if (!response.ok) throw new WebDriverError(`${method} ${path}`, response.status, value);
    return value;
}

// waitForDriver(base, ms, isAlive): waits until the driver at `base` says it
// is ready, while isAlive() says its process runs.
export async function waitForDriver(base, ms, isAlive) {
    const end = Date.now() + ms;
    let last = '';
    for (;;) {
        if (!isAlive()) throw new Error('the WebDriver server ended before it was ready');
        try {
            if ((await request(base, 'GET', '/status'))?.ready) return;
            last = 'not ready';
        } catch (error) {
            last = error.message;
        }
        if (Date.now() > end) throw new Error(`the WebDriver server at ${base} was not ready in ${ms} ms (${last})`);
        await sleep(100);
    }
}

export class WebDriverSession {
    #base;
    #queue = Promise.resolve();

    constructor(base, id, capabilities) {
        this.#base = base;
        this.id = id;
        this.capabilities = capabilities;
    }

    // create(base, capabilities): a new session with those capabilities
    // (alwaysMatch).
    static async create(base, capabilities) {
        const { sessionId, capabilities: granted } = await request(base, 'POST', '/session',
                                                                   { capabilities: { alwaysMatch: capabilities } });
        return new WebDriverSession(base, sessionId, granted);
    }

    // command(method, path, body): the command's value; `path` is the part
    // after /session/{id}.
    command(method, path, body) {
        const run = () => request(this.#base, method, `/session/${this.id}${path}`, body);
        const result = this.#queue.then(run, run);
        this.#queue = result.catch(() => {});
        return result;
    }

    async delete() {
        await this.#queue;
        await request(this.#base, 'DELETE', `/session/${this.id}`);
    }
}

// Key values of WebDriver's keyboard for the names puppeteer uses; any one
// character stands for itself.
const kKeys = {
    Space: ' ',
    Backspace: '\uE003',
    Tab: '\uE004',
    Enter: '\uE007',
    Shift: '\uE008',
    Control: '\uE009',
    Alt: '\uE00A',
    Pause: '\uE00B',
    Escape: '\uE00C',
    PageUp: '\uE00E',
    PageDown: '\uE00F',
    End: '\uE010',
    Home: '\uE011',
    ArrowLeft: '\uE012',
    ArrowUp: '\uE013',
    ArrowRight: '\uE014',
    ArrowDown: '\uE015',
    Delete: '\uE017',
    F11: '\uE03B',
};

export function keyValue(key) {
    if ([...key].length === 1) return key;
    if (key in kKeys) return kKeys[key];
    // puppeteer's "KeyP" and "Digit1" name the key that types "p" and "1".
    const code = /^(?:Key([A-Z])|Digit([0-9]))$/.exec(key);
    if (code) return (code[1] ?? code[2]).toLowerCase();
    throw new Error(`no WebDriver key for "${key}"`);
}
