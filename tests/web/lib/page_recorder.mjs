// What a page reports to DevTools in Chromium and Firefox, kept by the page
// itself where the browser is driven over classic WebDriver, which reports
// nothing (WebKit: lib/webkit_page.mjs reads it back). Put before the page's
// own scripts, it keeps:
//  - the console calls of the page's scripts, and Content-Security-Policy
//    violations, which the browser would log as console errors (the
//    browser's own other messages, such as a failed load, are not seen);
//  - uncaught errors and unhandled promise rejections;
//  - every URL the page asked for: the page itself and what the Resource
//    Timing API lists;
//  - the pointer type of each pointer pressed, to tell how input arrived.
// It also lets the test wait for the page to be painted, with the browser's
// own animation frames, kept before lib/page_probes.mjs counts the page's.
export function pageRecorder() {
    const nextFrame = window.requestAnimationFrame.bind(window);
    const setTimer = window.setTimeout.bind(window);
    const kept = [];
    const keep = (entry) => {
        if (kept.length < 2000) kept.push(entry);
    };
    Object.defineProperty(window, '__browserTestRecord', {
        value: {
            // take(): everything kept since the last take, oldest first.
            take: () => kept.splice(0),
            // painted(): resolves once what has changed has been drawn, two
            // of the browser's frames on, which a busy machine may hold up
            // well past their 33 ms; at once for a page out of sight, which
            // draws nothing, and after 5 s for one that draws no frame.
            painted: () => new Promise((resolve) => {
                if (document.visibilityState === 'hidden') resolve();
                setTimer(resolve, 5000);
                nextFrame(() => nextFrame(resolve));
            }),
        },
    });

    for (const type of ['log', 'info', 'debug', 'warn', 'error']) {
        const original = console[type];
        console[type] = function (...args) {
            keep({ kind: 'console', type, text: args.map((arg) => (arg instanceof Error ? String(arg.stack ?? arg) :
                typeof arg === 'object' && arg !== null ? safeJson(arg) : String(arg))).join(' ') });
            return original.apply(this, args);
        };
    }
    function safeJson(value) {
        try {
            return JSON.stringify(value);
        } catch {
            return String(value);
        }
    }
    document.addEventListener('securitypolicyviolation', (event) => {
        keep({ kind: 'console', type: 'error',
               text: `Refused ${event.blockedURI} by Content-Security-Policy ${event.violatedDirective}` });
    });
    window.addEventListener('error', (event) => {
        // An element that failed to load fires "error" too, with no message.
        if (event.message) keep({ kind: 'pageerror', text: String(event.message) });
    }, true);
    window.addEventListener('unhandledrejection', (event) => {
        keep({ kind: 'pageerror', text: String(event.reason?.message ?? event.reason) });
    });

    keep({ kind: 'request', url: location.href });
    // Leaves out the test's own scripts (lib/static_server.mjs addPageScript).
    const scaffold = /\/__browser_test_\d+\.js$/;
    new PerformanceObserver((list) => {
        for (const entry of list.getEntries()) {
            if (!scaffold.test(new URL(entry.name).pathname)) keep({ kind: 'request', url: entry.name });
        }
    }).observe({ type: 'resource', buffered: true });

    window.addEventListener('pointerdown', (event) => {
        keep({ kind: 'pointer', type: event.pointerType });
    }, true);
}
