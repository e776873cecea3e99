// What the tests attach to every page before its own scripts run, so that
// they measure the page from outside instead of through a hook in the game:
//  - an audio tap: whatever connects to an audio context's destination also
//    feeds an analyser of the test's, which tells what the page plays;
//  - every audio context made, to read its state;
//  - a count of timer and animation-frame callbacks, which tells whether the
//    page still runs anything;
//  - uncaught errors and unhandled promise rejections;
//  - settled(): the page's layout has come to rest.
// The probe keeps the browser's own timer and frame functions for itself, so
// that its own sampling is not counted.
export function pageProbes() {
    const probe = {
        contexts: new Set(),
        callbacks: { timeout: 0, interval: 0, frame: 0 },
        rejections: [],
        errors: [],
    };
    Object.defineProperty(window, '__browserTestProbe', { value: probe });
    const setTimer = window.setTimeout.bind(window);
    const nextFrame = window.requestAnimationFrame.bind(window);

    for (const name of ['AudioContext', 'webkitAudioContext']) {
        const Original = window[name];
        if (typeof Original !== 'function') continue;
        window[name] = new Proxy(Original, {
            construct(target, args, newTarget) {
                const context = Reflect.construct(target, args, newTarget);
                probe.contexts.add(context);
                return context;
            },
        });
    }

    const analysers = new WeakMap();
    const connect = AudioNode.prototype.connect;
    function analyserOf(context) {
        let analyser = analysers.get(context);
        if (!analyser) {
            analyser = context.createAnalyser();
            // The most it keeps, some 0.7 s: what was rendered between two
            // reads is still there at the second.
            analyser.fftSize = 32768;
            analysers.set(context, analyser);
            probe.contexts.add(context);
        }
        return analyser;
    }
    AudioNode.prototype.connect = function (target, ...rest) {
        const result = connect.call(this, target, ...rest);
        if (target instanceof AudioDestinationNode) connect.call(this, analyserOf(this.context));
        return result;
    };

    // listen(ms, untilTimeouts): what the page's audio output carried over
    // that time, or until the page's timers have run `untilTimeouts` times in
    // all (the game's frames, however long they take): the RMS of everything
    // heard, the loudest window's RMS (2048 samples, some 45 ms), the peak,
    // and each context's state at the end. Each read takes only what the
    // context rendered since the one before, by its clock: an engine that
    // renders in bursts (WebKit on a busy machine) is heard whole, and a
    // suspended context, whose clock stands still, adds nothing.
    const kWindow = 2048;
    probe.listen = (ms, untilTimeouts = Infinity) => new Promise((resolve) => {
        let squares = 0;
        let samples = 0;
        let loudest = 0;
        let peak = 0;
        let windows = 0;
        const readUntil = new Map();
        const end = performance.now() + ms;
        const sample = () => {
            for (const context of probe.contexts) {
                const analyser = analysers.get(context);
                if (!analyser || context.state === 'closed') continue;
                const buffer = new Float32Array(analyser.fftSize);
                analyser.getFloatTimeDomainData(buffer);
                const now = context.currentTime;
                const last = readUntil.get(context);
                readUntil.set(context, now);
                // The first read takes its last window, as a first listen did.
                const fresh = last === undefined ? kWindow : Math.round((now - last) * context.sampleRate);
                const from = buffer.length - Math.min(Math.max(fresh, 0), buffer.length);
                for (let start = from; start < buffer.length; start += kWindow) {
                    const stop = Math.min(start + kWindow, buffer.length);
                    let windowSquares = 0;
                    for (let i = start; i < stop; ++i) {
                        windowSquares += buffer[i] * buffer[i];
                        peak = Math.max(peak, Math.abs(buffer[i]));
                    }
                    squares += windowSquares;
                    samples += stop - start;
                    // A sliver at the end of a read is no window of its own.
                    if (stop - start >= kWindow / 2) loudest = Math.max(loudest, Math.sqrt(windowSquares / (stop - start)));
                }
                windows += 1;
            }
            if (performance.now() < end && probe.callbacks.timeout < untilTimeouts) {
                setTimer(sample, 40);
                return;
            }
            resolve({
                rms: samples > 0 ? Math.sqrt(squares / samples) : 0,
                loudest,
                peak,
                windows,
                states: [...probe.contexts].map((context) => context.state),
            });
        };
        sample();
    });

    // settled(ms): resolves once two of the browser's frames in a row have
    // found the game canvas at the same size, its drawing buffer and its box:
    // the page fits its canvas to the line of controls, and its drawing
    // buffer follows on the browser's next frame (a ResizeObserver's
    // delivery), so a state the page has just shown may come a frame before
    // the picture's size does. A hidden page draws nothing and has no frames:
    // it is settled as it is. Rejects after `ms` of frames that never agree.
    probe.settled = (ms) => new Promise((resolve, reject) => {
        const give = setTimer(() => reject(new Error(`the page's layout did not settle in ${ms} ms`)), ms);
        const sizeNow = () => {
            const canvas = document.getElementById('game');
            return canvas ? `${canvas.width}x${canvas.height} ${canvas.style.width} ${canvas.style.height}` : '';
        };
        let last = null;
        const look = () => {
            const size = sizeNow();
            if (size === last || document.visibilityState === 'hidden') {
                clearTimeout(give);
                resolve(size);
                return;
            }
            last = size;
            nextFrame(look);
        };
        if (document.visibilityState === 'hidden') look();
        else nextFrame(look);
    });

    const counted = (name, key) => {
        const original = window[name];
        if (typeof original !== 'function') return;
        window[name] = function (callback, ...rest) {
            if (typeof callback !== 'function') return original.call(window, callback, ...rest);
            return original.call(window, function (...args) {
                probe.callbacks[key] += 1;
                return callback.apply(this, args);
            }, ...rest);
        };
    };
    counted('setTimeout', 'timeout');
    counted('setInterval', 'interval');
    counted('requestAnimationFrame', 'frame');

    window.addEventListener('unhandledrejection', (event) => {
        probe.rejections.push(String(event.reason?.stack ?? event.reason));
    });
    window.addEventListener('error', (event) => {
        probe.errors.push(String(event.message));
    });
}
