// The canvas's drawing buffer at the screen's own resolution: as many pixels
// as the canvas covers on screen, so that the picture's lines are drawn for
// the screen and never stretched by the browser.

// The game's own picture: every position the game knows is in these pixels.
export const kPicture = Object.freeze({ width: 800, height: 600 });

// The largest drawing buffer, as a multiple of the picture: 1600 x 1200.
// Every frame veils and copies every pixel of it, and a browser without a
// GPU does that on the processor: Chromium's software renderer, measured on
// two cores, keeps the game's 20 frames a second up to 1600 x 1200, falls
// to 15 at 1700 x 1275 and to 7 at 2832 x 2124 (a 4K screen's canvas). A
// phone at a ratio of 3 (1416 x 1062) and a 1920 x 1080 monitor (1392 x
// 1044) fit; a larger screen gets 1600 x 1200, which the browser stretches.
export const kMostScale = 2;

// The drawing buffer for a canvas that covers `deviceWidth` x `deviceHeight`
// of the screen's own pixels: that many, one buffer pixel to a screen pixel,
// so that nothing blurs it. Never smaller than the picture (where the canvas
// is shown smaller, the browser shrinks the picture, whose lines are a pixel
// wide at least), and never more than kMostScale times it.
export function drawingBufferSize(deviceWidth, deviceHeight) {
    const width = Math.round(deviceWidth);
    const height = Math.round(deviceHeight);
    const scale = Math.min(width / kPicture.width, height / kPicture.height);
    if (!(scale > 1)) return { width: kPicture.width, height: kPicture.height };
    if (scale > kMostScale) {
        return { width: Math.round(kPicture.width * kMostScale), height: Math.round(kPicture.height * kMostScale) };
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
// the phone, a move to a screen of another density. `onResize` runs after
// the buffer has changed (which erases it).
export function keepBufferAtScreenPixels(win, canvas, onResize) {
    const follow = (deviceWidth, deviceHeight) => {
        const size = drawingBufferSize(deviceWidth, deviceHeight);
        if (canvas.width === size.width && canvas.height === size.height) return;
        canvas.width = size.width;
        canvas.height = size.height;
        onResize();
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
            const device = entry.devicePixelContentBoxSize?.[0];
            const css = entry.contentBoxSize?.[0];
            // A browser that plays another screen's density (the developer
            // tools' device mode) still counts the device box in its own
            // screen's pixels; the box then disagrees with the page's pixels
            // times their ratio by far more than a pixel's rounding.
            const agrees = device && css &&
                Math.abs(device.inlineSize - css.inlineSize * win.devicePixelRatio) < 2 &&
                Math.abs(device.blockSize - css.blockSize * win.devicePixelRatio) < 2;
            exact = Boolean(agrees);
            if (agrees) follow(device.inlineSize, device.blockSize);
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
}
