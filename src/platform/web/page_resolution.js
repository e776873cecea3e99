// The canvas's drawing buffer at the screen's own resolution: as many pixels
// as the canvas covers on screen, so that the picture's lines are drawn for
// the screen and never stretched by the browser; fewer only where the
// machine cannot show that many at the game's pace.

import { BufferPace, kStepFactor } from "./page_pace.js";

// The game's own picture: every position the game knows is in these pixels.
export const kPicture = Object.freeze({ width: 800, height: 600 });

// The longest side of the drawing buffer, in pixels: the largest a WebGL
// canvas is commonly allowed. A 3840 x 2160 monitor's canvas (2832 x 2124) fits.
export const kLongestSide = 4096;

// The drawing buffer for a canvas that covers `deviceWidth` x `deviceHeight`
// of the screen's own pixels: that many, one buffer pixel to a screen pixel,
// so that nothing blurs it, or `scale` times as many on each side where the
// pace asks for fewer (page_pace.js). Never smaller than the picture (where
// the canvas is shown smaller, the browser shrinks the picture, whose lines
// are a pixel wide at least), and never longer than kLongestSide.
export function drawingBufferSize(deviceWidth, deviceHeight, scale = 1) {
    const width = Math.round(deviceWidth * scale);
    const height = Math.round(deviceHeight * scale);
    const larger = Math.min(width / kPicture.width, height / kPicture.height);
    if (!(larger > 1)) return { width: kPicture.width, height: kPicture.height };
    const longest = Math.max(width, height);
    if (longest > kLongestSide) {
        const fit = kLongestSide / longest;
        return { width: Math.round(width * fit), height: Math.round(height * fit) };
    }
    return { width, height };
}

// Calls `changed` whenever the screen's density changes without the window
// changing size: the window moved to another screen, or the page was zoomed.
export function watchDensity(win, changed) {
    const query = win.matchMedia?.(`(resolution: ${win.devicePixelRatio}dppx)`);
    query?.addEventListener("change", () => {
        changed();
        watchDensity(win, changed);
    }, { once: true });
}

// Keeps the canvas's drawing buffer at the size the canvas has on screen, in
// the screen's pixels, whenever that changes: a resize or a zoom, a turn of
// the phone, a move to a screen of another density; and smaller where the
// game's pace needs it. `onResize` runs after the buffer has changed (which
// erases it). Returns what the game tells of each frame it shows:
// frameShown(counts, continues), as BufferPace takes it.
export function keepBufferAtScreenPixels(win, canvas, onResize) {
    let device = { width: 0, height: 0 };
    const areaAt = (level) => {
        const size = drawingBufferSize(device.width, device.height, kStepFactor ** level);
        return size.width * size.height;
    };
    const fit = () => {
        const size = drawingBufferSize(device.width, device.height, pace.scale());
        if (canvas.width === size.width && canvas.height === size.height) return;
        canvas.width = size.width;
        canvas.height = size.height;
        onResize();
    };
    const pace = new BufferPace({ areaAt, onStep: fit });
    const follow = (deviceWidth, deviceHeight) => {
        const width = Math.round(deviceWidth);
        const height = Math.round(deviceHeight);
        if (width !== device.width || height !== device.height) {
            const before = { fullPixels: pace.level === 0, area: canvas.width * canvas.height };
            device = { width, height };
            pace.newScreen(before);
        }
        fit();
    };
    // Where the browser does not count the canvas in the screen's pixels, its
    // size in the page's pixels times their ratio is the nearest guess.
    let exact = false;
    const guess = () => {
        if (exact) return;
        const box = canvas.getBoundingClientRect();
        follow(box.width * win.devicePixelRatio, box.height * win.devicePixelRatio);
    };
    if (typeof win.ResizeObserver === "function") {
        const observer = new win.ResizeObserver(([entry]) => {
            const screen = entry.devicePixelContentBoxSize?.[0];
            const css = entry.contentBoxSize?.[0];
            // A browser that plays another screen's density (the developer
            // tools' device mode) still counts the device box in its own
            // screen's pixels; the box then disagrees with the page's pixels
            // times their ratio by far more than a pixel's rounding.
            const agrees = screen && css &&
                Math.abs(screen.inlineSize - css.inlineSize * win.devicePixelRatio) < 2 &&
                Math.abs(screen.blockSize - css.blockSize * win.devicePixelRatio) < 2;
            exact = Boolean(agrees);
            if (agrees) follow(screen.inlineSize, screen.blockSize);
            else guess();
        });
        try {
            observer.observe(canvas, { box: "device-pixel-content-box" });
        } catch {
            observer.observe(canvas);
        }
    } else {
        win.addEventListener("resize", guess);
    }
    watchDensity(win, guess);
    guess();
    return {
        frameShown: (counts, continues) => pace.frameShown(win.performance.now(), counts, continues),
    };
}
