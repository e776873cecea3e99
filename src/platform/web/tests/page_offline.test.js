import assert from "node:assert/strict";
import { describe, it } from "node:test";

import { afterLoading, keepForOffline } from "../page_offline.js";

// A worker of a release as the page sees it: its state, and what it was told.
class FakeWorker extends EventTarget {
    constructor(state) {
        super();
        this.state = state;
        this.told = [];
    }
    postMessage(message) {
        this.told.push(message);
    }
    becomes(state) {
        this.state = state;
        this.dispatchEvent(new Event("statechange"));
    }
}

// The browser's service workers for one page: `controller` is the release
// that served the page, if any; the registration has a waiting and an
// installing worker as told.
function fakeBrowser({ controller, waiting = null, installing = null }) {
    const registration = Object.assign(new EventTarget(), { waiting, installing });
    const serviceWorker = Object.assign(new EventTarget(), {
        controller,
        registered: [],
        register(script) {
            this.registered.push(script);
            return Promise.resolve(registration);
        },
    });
    return { navigator: { serviceWorker }, registration, serviceWorker };
}

const settle = () => new Promise((resolve) => setImmediate(resolve));

async function keep(browser, { touched = false, quiet } = {}) {
    const page = { touched, reloads: 0 };
    keepForOffline(browser.navigator, () => !page.touched, () => ++page.reloads, quiet);
    await settle();
    return page;
}

describe("a page and the releases its browser keeps", () => {
    it("does nothing where the browser offers no service worker (plain http elsewhere)", async () => {
        const page = { reloads: 0 };
        assert.doesNotThrow(() => keepForOffline({}, () => true, () => ++page.reloads));
    });

    it("registers the worker beside the page", async () => {
        const browser = fakeBrowser({ controller: null });
        await keep(browser);
        assert.deepEqual(browser.serviceWorker.registered, ["sw.js"]);
    });

    // Where a new release stands when the page loads -> whether the page
    // hands over to it, for a player who has or has not begun.
    const cases = [
        { name: "a release waiting since an earlier visit", waiting: "installed", touched: false, handsOver: true },
        { name: "a release waiting since an earlier visit", waiting: "installed", touched: true, handsOver: false },
        { name: "a release installing now", installing: true, touched: false, handsOver: true },
        { name: "a release installing now", installing: true, touched: true, handsOver: false },
        { name: "a release found later in the visit", found: true, touched: false, handsOver: true },
        { name: "a first visit, which no release served yet", firstVisit: true, found: true, touched: false, handsOver: false },
    ];
    for (const { name, waiting, installing, found, firstVisit, touched, handsOver } of cases) {
        const player = touched ? "the player has begun" : "the player has not begun";
        it(`${name}, ${player}: ${handsOver ? "hands over and loads again" : "keeps what it has"}`, async () => {
            const worker = new FakeWorker(waiting ?? "installing");
            const browser = fakeBrowser({
                controller: firstVisit ? null : new FakeWorker("activated"),
                waiting: waiting ? worker : null,
                installing: installing ? worker : null,
            });
            const page = await keep(browser, { touched });
            if (found) {
                browser.registration.installing = worker;
                browser.registration.dispatchEvent(new Event("updatefound"));
            }
            if (worker.state === "installing") worker.becomes("installed");
            await settle();
            assert.deepEqual(worker.told, handsOver ? ["take over"] : []);
            if (handsOver) browser.serviceWorker.dispatchEvent(new Event("controllerchange"));
            assert.equal(page.reloads, handsOver ? 1 : 0);
        });
    }

    // The old release's worker stops as the new one takes over; a request of
    // the loading page reaching it then holds the new release back.
    for (const { name, beginsMeanwhile, handsOver } of [
        { name: "hands over once the page has loaded", beginsMeanwhile: false, handsOver: true },
        { name: "keeps what it has when the player begins while the page loads", beginsMeanwhile: true, handsOver: false },
    ]) {
        it(`a release waiting while the page still loads: ${name}`, async () => {
            const worker = new FakeWorker("installed");
            const browser = fakeBrowser({ controller: new FakeWorker("activated"), waiting: worker });
            let loaded;
            const page = await keep(browser, { quiet: new Promise((resolve) => (loaded = resolve)) });
            assert.deepEqual(worker.told, []);
            page.touched = beginsMeanwhile;
            loaded();
            await settle();
            assert.deepEqual(worker.told, handsOver ? ["take over"] : []);
        });
    }

    it("counts the page loaded a while after its load event, or from now if it has loaded already", async () => {
        // A window whose timers fire at once, noting how long they were set for.
        const fakeWindow = (readyState) => Object.assign(new EventTarget(), {
            document: { readyState },
            waits: [],
            setTimeout(resolve, ms) {
                this.waits.push(ms);
                resolve();
            },
        });
        const loading = fakeWindow("interactive");
        let loaded = false;
        afterLoading(loading, 700).then(() => (loaded = true));
        await settle();
        assert.equal(loaded, false);
        loading.dispatchEvent(new Event("load"));
        await settle();
        assert.deepEqual([loaded, loading.waits], [true, [700]]);

        const complete = fakeWindow("complete");
        await afterLoading(complete, 700);
        assert.deepEqual(complete.waits, [700]);
    });

    it("a page whose player has begun plays on when another tab hands over", async () => {
        const browser = fakeBrowser({ controller: new FakeWorker("activated") });
        const page = await keep(browser, { touched: true });
        browser.serviceWorker.dispatchEvent(new Event("controllerchange"));
        assert.equal(page.reloads, 0);
    });
});
