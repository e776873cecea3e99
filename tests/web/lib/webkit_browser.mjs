// Debian's WebKitGTK for the browser tests: its MiniBrowser, driven through
// WebKitWebDriver over classic W3C WebDriver (selenium-webdriver's client),
// on the test's own virtual display, its sound through the test's own
// PulseAudio server, as Firefox's.
// The driver listens on a free loopback port of the test's own network.
// Every process it starts (MiniBrowser and WebKit's web and network
// processes under it) is tracked and stopped with it.
import { existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync } from 'node:fs';
import { createServer } from 'node:net';
import { join } from 'node:path';
import { WebDriver } from 'selenium-webdriver';
import { Executor, HttpClient } from 'selenium-webdriver/http/index.js';
import { waitForServer } from 'selenium-webdriver/http/util.js';
import { startDisplay } from './display.mjs';
import { kServerStartMs, scratch, sleep, start, stop, track, untrack } from './helpers.mjs';
import { pageRecorder } from './page_recorder.mjs';
import { info } from './report.mjs';
import { startSoundServer } from './sound_server.mjs';
import { addPageScript, removePageScript } from './static_server.mjs';
import { WebKitPage } from './webkit_page.mjs';

const kDriver = '/usr/bin/WebKitWebDriver';

// The most one step of commands may take before the test calls the driver
// stuck (selenium's HTTP client waits for ever): far above a page load or a
// script's few seconds of listening.
const kStepMs = 120000;

function within(ms, fn) {
    let timer;
    const late = new Promise((_, reject) => {
        timer = setTimeout(() => reject(new Error(`WebKitWebDriver gave no answer in ${ms} ms`)), ms);
    });
    return Promise.race([fn(), late]).finally(() => clearTimeout(timer));
}

// MiniBrowser comes with WebKitGTK's library (libwebkit2gtk-4.1-0), in its
// folder under the architecture's library folder, on Debian 12, 13 and
// testing alike: /usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser.
function miniBrowser() {
    const found = readdirSync('/usr/lib', { withFileTypes: true })
        .filter((entry) => entry.isDirectory())
        .map((entry) => join('/usr/lib', entry.name, 'webkit2gtk-4.1', 'MiniBrowser'))
        .find((path) => existsSync(path));
    if (!found) throw new Error('MiniBrowser is not installed (looked for /usr/lib/*/webkit2gtk-4.1/MiniBrowser)');
    return found;
}

function freePort() {
    return new Promise((resolve, reject) => {
        const server = createServer();
        server.once('error', reject);
        server.listen(0, '127.0.0.1', () => {
            const { port } = server.address();
            server.close(() => resolve(port));
        });
    });
}

// Every process under `pid`, from /proc.
function descendants(pid) {
    const children = new Map();
    for (const name of readdirSync('/proc')) {
        if (!/^\d+$/.test(name)) continue;
        try {
            const stat = readFileSync(`/proc/${name}/stat`, 'utf8');
            const parent = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
            if (!children.has(parent)) children.set(parent, []);
            children.get(parent).push(Number(name));
        } catch {
            // gone meanwhile
        }
    }
    const found = [];
    for (let queue = [pid]; queue.length > 0;) {
        for (const child of children.get(queue.shift()) ?? []) {
            found.push(child);
            queue.push(child);
        }
    }
    return found;
}

// killAll(pids): what the driver left behind (MiniBrowser ends with the
// session, and WebKit's processes with it, but a crash may leave some).
function killAll(pids) {
    for (const pid of pids) {
        try {
            process.kill(pid, 'SIGKILL');
        } catch {
            // already gone
        }
        untrack(pid);
    }
}

// The environment of the driver, and so of MiniBrowser: the test's display
// and sound server, and a home of its own for each launch, so that nothing
// is kept between runs (caches, service workers) and no session bus is
// looked for.
function environment(display, pulseServer) {
    const home = mkdtempSync(join(scratch, 'webkit-'));
    const dirs = Object.fromEntries(['home', 'cache', 'config', 'data', 'runtime'].map((name) => {
        const dir = join(home, name);
        mkdirSync(dir, { recursive: true, mode: 0o700 });
        return [name, dir];
    }));
    const env = {
        ...process.env,
        DISPLAY: display,
        PULSE_SERVER: pulseServer,
        GDK_BACKEND: 'x11',
        GDK_SCALE: '1',
        HOME: dirs.home,
        XDG_CACHE_HOME: dirs.cache,
        XDG_CONFIG_HOME: dirs.config,
        XDG_DATA_HOME: dirs.data,
        XDG_RUNTIME_DIR: dirs.runtime,
        DBUS_SESSION_BUS_ADDRESS: `unix:path=${join(home, 'no-session-bus')}`,
        NO_AT_BRIDGE: '1',
    };
    delete env.WAYLAND_DISPLAY;
    return env;
}

// The browser: a WebDriver session (`driver`, selenium's) whose windows are
// the pages. As in Chromium and Firefox, where pages are tabs, one page is in
// front at a time and the others are out of sight (their windows minimized,
// which WebKit tells the page as document.visibilityState "hidden").
class WebKitBrowser {
    protocol = 'webdriver';
    #process;
    #pages = [];
    #spare = [];
    #current = '';
    #lock = Promise.resolve();
    #poller = null;
    #flushing = false;
    #scripts;
    #log;

    constructor(process, log, driver, firstWindow, viewport, scripts) {
        this.#process = process;
        this.#log = log;
        this.driver = driver;
        this.#spare.push(firstWindow);
        this.#current = firstWindow;
        this.viewport = viewport;
        this.#scripts = scripts;
        // What the current page keeps (console, errors, requests), read
        // back a few times a second, as DevTools would tell it. Only the
        // current window's: switching windows would move the focus.
        this.#poller = setInterval(() => {
            const page = this.#pages.find((candidate) => candidate.handle === this.#current);
            if (page && !this.#flushing) {
                this.#flushing = true;
                page.flush({ onlyIfCurrent: true }).finally(() => { this.#flushing = false; });
            }
        }, 300);
        this.#poller.unref();
    }

    process() {
        return this.#process;
    }

    // The last lines that WebKitWebDriver, MiniBrowser and WebKit's
    // processes wrote to their standard error, but for the web process's
    // warning, a few times a second, that it has no session bus.
    driverLog() {
        return this.#log().split('\n').filter((line) => line.trim() && !/Unable to connect to D-Bus session bus/.test(line))
            .slice(-8).join(' | ');
    }

    // sessionLost(): whether WebKit has ended the session, as it does when
    // the page's web process ends.
    async sessionLost() {
        try {
            await within(10000, () => this.driver.getWindowHandle());
            return false;
        } catch (error) {
            // Once told, the driver forgets the session: "invalid session id".
            return error?.name === 'NoSuchSessionError' || /page crash or hang/.test(String(error?.message ?? ''));
        }
    }

    // exclusive(fn): runs fn alone, so that no other page's command comes
    // between its switch of window and its commands.
    exclusive(fn) {
        const run = () => within(kStepMs, fn);
        const result = this.#lock.then(run, run);
        this.#lock = result.catch(() => {});
        return result;
    }

    async #switchTo(handle) {
        if (this.#current === handle) return;
        await this.driver.switchTo().window(handle);
        this.#current = handle;
    }

    // inWindow(handle, fn, {onlyIfCurrent}): fn() with that window current;
    // or, with onlyIfCurrent, nothing unless it already is.
    inWindow(handle, fn, { onlyIfCurrent = false } = {}) {
        return this.exclusive(async () => {
            if (onlyIfCurrent && this.#current !== handle) return undefined;
            await this.#switchTo(handle);
            return fn();
        });
    }

    async newPage() {
        const handle = this.#spare.pop() ?? await this.exclusive(async () => {
            await this.driver.switchTo().newWindow('window');
            return (this.#current = await this.driver.getWindowHandle());
        });
        const page = new WebKitPage(this, handle);
        this.#pages.push(page);
        await this.trackProcesses();
        await page.setViewport(this.viewport);
        await this.bringToFront(page);
        return page;
    }

    pages() {
        return [...this.#pages];
    }

    // bringToFront(page): shows its window and minimizes every other page's.
    bringToFront(page) {
        return this.exclusive(async () => {
            for (const other of this.#pages) {
                if (other === page || other.hidden) continue;
                await this.#switchTo(other.handle);
                await this.driver.manage().window().minimize();
                other.hidden = true;
            }
            await this.#switchTo(page.handle);
            // Setting a window's size shows it again (a minimized window's
            // own rect is not its size).
            const size = page.windowSize ?? await this.driver.manage().window().getRect();
            await this.driver.manage().window().setRect({ x: 0, y: 0, width: size.width, height: size.height });
            page.hidden = false;
        });
    }

    // closePage(page): closes its window, and shows the page opened last, as
    // a browser shows another tab; the last window stays, blank, for the
    // next page, since a WebDriver session ends with its last window.
    async closePage(page) {
        this.#pages = this.#pages.filter((open) => open !== page);
        await this.exclusive(async () => {
            await this.#switchTo(page.handle);
            if (this.#pages.length === 0) {
                await this.driver.get('about:blank');
                this.#spare.push(page.handle);
                return;
            }
            await this.driver.close();
            this.#current = '';
        });
        const last = this.#pages.at(-1);
        if (!page.hidden && last) await this.bringToFront(last);
    }

    // Tracks the processes under the driver, so that they are killed even if
    // the test is.
    async trackProcesses() {
        for (const pid of descendants(this.#process.pid)) track(pid);
    }

    async close() {
        clearInterval(this.#poller);
        const under = descendants(this.#process.pid);
        await this.exclusive(() => Promise.race([this.driver.quit(), sleep(10000)])).catch(() => {});
        await stop(this.#process);
        killAll(under);
        for (const name of this.#scripts) removePageScript(name);
    }
}

// launchWebKit({missing, viewport}): a WebKitBrowser; `missing` is '',
// 'webgl' or 'webassembly'.
export async function launchWebKit({ missing = '', viewport }) {
    if (!existsSync(kDriver)) throw new Error(`WebKitWebDriver is not installed (${kDriver})`);
    const binary = miniBrowser();
    const display = await startDisplay();
    const pulseServer = await startSoundServer();
    const env = environment(display, pulseServer);
    const scripts = [addPageScript(`(${pageRecorder})();`)];
    if (missing === 'webassembly') {
        // WebKitGTK's release builds take no JavaScriptCore options from the
        // environment (JSC_useWebAssembly is refused), so the page is given
        // a global object without WebAssembly before its scripts run.
        info('WebKit cannot be started without WebAssembly: a script before the page\'s own takes the ' +
             'WebAssembly object away instead');
        scripts.push(addPageScript('delete globalThis.WebAssembly;'));
    }
    const capabilities = {
        'webkitgtk:browserOptions': {
            binary,
            args: ['--automation', `--enable-webgl=${missing !== 'webgl'}`, '--enable-webaudio=true'],
        },
        timeouts: { script: 120000, pageLoad: 60000, implicit: 0 },
    };
    // A port found free may be taken before the driver binds it: try again.
    let lastError;
    for (let attempt = 0; attempt < 3; ++attempt) {
        const port = await freePort();
        const server = start(kDriver, [`--port=${port}`, '--host=127.0.0.1'], { env, stdio: ['ignore', 'ignore', 'pipe'] });
        let log = '';
        server.stderr.on('data', (chunk) => { log = (log + chunk).slice(-8000); });
        const ended = new Promise((resolve) => server.once('exit', resolve));
        const base = `http://127.0.0.1:${port}`;
        try {
            await waitForServer(base, kServerStartMs, ended).catch((error) => {
                throw new Error(error.message ?? 'WebKitWebDriver ended before it was ready');
            });
            const driver = WebDriver.createSession(new Executor(new HttpClient(base)), capabilities);
            const first = await within(kStepMs, () => driver.getWindowHandle());
            const browser = new WebKitBrowser(server, () => log, driver, first, viewport, scripts);
            await browser.trackProcesses();
            const version = (await driver.getCapabilities()).getBrowserVersion();
            info(`WebKit: ${binary} ${version} through WebKitWebDriver on ${base}`);
            return browser;
        } catch (error) {
            lastError = new Error(`${error.message}${log ? `; WebKitWebDriver said: ${log.trim().slice(-1000)}` : ''}`);
            const under = descendants(server.pid);
            await stop(server);
            killAll(under);
        }
    }
    for (const name of scripts) removePageScript(name);
    throw lastError;
}
