// A stand-in for the page's clock, put in before its scripts, so that the
// pace the page counts is the test's and not this machine's: performance.now
// moves only with the game's frames (each a 50 ms timer after the one
// before), by `window.__paceStandIn.msPerFrame` a frame: 50 shows every frame
// on time, 100 every frame late, whatever the frames really take.
export function paceStandIn() {
    if (window.__paceStandIn) return;
    const stand = { msPerFrame: 50, now: performance.now() };
    Object.defineProperty(window, '__paceStandIn', { value: stand });
    const setTimer = window.setTimeout.bind(window);
    window.setTimeout = (callback, delay, ...rest) => {
        if (typeof callback !== 'function' || delay !== 50) return setTimer(callback, delay, ...rest);
        return setTimer((...args) => {
            stand.now += stand.msPerFrame;
            return callback(...args);
        }, delay, ...rest);
    };
    performance.now = () => stand.now;
}

// From now on, every frame of `page` takes `ms` by its clock. Returns the
// page's timer callbacks so far (lib/page_probes.mjs), read in the same
// script: the frame from which the new pace counts, however long the test
// takes to ask for the count afterwards.
export async function setFramePace(page, ms) {
    return page.evaluate((value) => {
        window.__paceStandIn.msPerFrame = value;
        return window.__browserTestProbe.callbacks.timeout;
    }, ms);
}

// Once `window.__fastFrames.on`, the game's frames (each a 50 ms timer after
// the one before) follow one another as fast as the browser's timers go.
export function fastFrames() {
    if (window.__fastFrames) return;
    const stand = { on: false };
    Object.defineProperty(window, '__fastFrames', { value: stand });
    const setTimer = window.setTimeout.bind(window);
    window.setTimeout = (callback, delay, ...rest) =>
        setTimer(callback, stand.on && delay === 50 ? 0 : delay, ...rest);
}
