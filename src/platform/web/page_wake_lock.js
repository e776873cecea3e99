// Keeps the screen on during play where the browser offers the Screen Wake
// Lock. The browser lets go of the lock when the page is hidden; it is asked
// for again when play goes on in sight. A refusal, or a browser without the
// lock, changes nothing else.

const ignore = () => {};

export class ScreenWakeLock {
    constructor(navigator, doc) {
        this.api = navigator.wakeLock;
        this.doc = doc;
        this.wanted = false;
        this.lock = null;
        this.asking = false;
        doc.addEventListener("visibilitychange", () => this.update());
    }

    // Whether the game wants the screen kept on now.
    want(wanted) {
        this.wanted = wanted;
        this.update();
    }

    shouldHold() {
        return this.wanted && this.doc.visibilityState === "visible";
    }

    update() {
        if (!this.api) return;
        if (this.shouldHold() && !this.lock && !this.asking) {
            this.ask();
        } else if (!this.shouldHold() && this.lock) {
            const lock = this.lock;
            this.lock = null;
            lock.release().catch(ignore);
        }
    }

    ask() {
        this.asking = true;
        let request;
        try {
            request = this.api.request("screen");
        } catch {
            this.asking = false;
            return;
        }
        Promise.resolve(request).then((lock) => {
            this.asking = false;
            lock.addEventListener?.("release", () => {
                if (this.lock === lock) this.lock = null;
            });
            this.lock = lock;
            // Play may have paused while the browser answered.
            this.update();
        }, () => {
            this.asking = false;
        });
    }
}
