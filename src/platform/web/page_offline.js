// Lets the browser keep the game for play without a network, and moves the
// page to a new release once the browser has it all, while the player has
// not yet begun: the page then loads again, wholly from the new release.

// `navigator`: the page's navigator; `untouched()`: whether the player has
// not pressed, clicked or turned anything yet; `reload()`: loads the page
// again; `quiet`: resolves once the page has stopped loading (see
// afterLoading below), and only then does the new release take over.
export function keepForOffline(navigator, untouched, reload, quiet = Promise.resolve()) {
    const workers = navigator.serviceWorker;
    // Browsers offer service workers only to secure origins (https, or the
    // machine itself): elsewhere the game simply needs the network.
    if (!workers) return;
    // A page that no release served yet is left as it is: the worker it
    // installs serves the next visit.
    const servedByRelease = Boolean(workers.controller);
    // The new release took over, at this page's word or another tab's: a
    // page whose player has begun plays on with what it has loaded.
    workers.addEventListener("controllerchange", () => {
        if (servedByRelease && untouched()) reload();
    });
    const offer = (worker) => quiet.then(() => {
        if (servedByRelease && untouched()) worker.postMessage("take over");
    });
    const offerOnceInstalled = (worker) => {
        if (!worker) return;
        worker.addEventListener("statechange", () => {
            if (worker.state === "installed") offer(worker);
        });
    };
    workers.register("sw.js").then((registration) => {
        // A release found on an earlier visit may be waiting already, and
        // this visit's check may have begun before the page asked.
        if (registration.waiting) offer(registration.waiting);
        offerOnceInstalled(registration.installing);
        registration.addEventListener("updatefound", () => offerOnceInstalled(registration.installing));
    }).catch(() => {
        // Without a worker the game plays as before, from the network.
    });
}

// Resolves a while after the page's load event. The old release's worker
// stops as the new one takes over, and Chromium holds the new release back
// until that worker idles again (half a minute) if a request reaches it as it
// stops: the browser asks for the page's icons just after the load event.
export function afterLoading(window, settleMs = 1000) {
    return new Promise((resolve) => {
        const settle = () => window.setTimeout(resolve, settleMs);
        if (window.document.readyState === "complete") settle();
        else window.addEventListener("load", settle, { once: true });
    });
}
