// The canvas, scaled to fit the window: the game keeps its 800 x 600
// picture, and the page shows it as large as the window allows, drawn at the
// screen's own resolution.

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

// The largest 4:3 box of whole pixels inside `width` x `height`.
export function fitGameBox(width, height) {
    const unit = Math.max(0, Math.floor(Math.min(width / 4, height / 3)));
    return { width: unit * 4, height: unit * 3 };
}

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

// The room for the canvas: the page's box less its padding (the safe-area
// insets of a phone's notch and corners) and the line of controls.
function roomFor(win, controls) {
    const body = win.document.body;
    const style = win.getComputedStyle(body);
    const padding = (side) => parseFloat(style.getPropertyValue(`padding-${side}`)) || 0;
    return {
        width: body.clientWidth - padding("left") - padding("right"),
        height: body.clientHeight - padding("top") - padding("bottom") - Math.ceil(controls.getBoundingClientRect().height),
    };
}

// Centred in the page, the canvas may start between two of the screen's
// pixels, and the browser would then blur the whole picture to show it
// there: it moves by the fraction of a pixel to the nearest whole one.
function snapToScreenPixels(win, canvas) {
    canvas.style.left = canvas.style.top = "0px";
    const ratio = win.devicePixelRatio || 1;
    const box = canvas.getBoundingClientRect();
    const nudge = (at) => (Math.round(at * ratio) - at * ratio) / ratio;
    canvas.style.left = `${nudge(box.left)}px`;
    canvas.style.top = `${nudge(box.top)}px`;
}

// Fits the canvas into the window together with the line of controls below
// it, now and whenever the window changes size, and keeps its drawing buffer
// at the size the canvas has on screen, in the screen's pixels: after a
// zoom, a turn of the phone, or a move to a screen of another density.
// `onResize` runs after the buffer has changed (which erases it).
export function keepCanvasFitted(win, canvas, controls, onResize = () => {}) {
    const fit = () => {
        const room = roomFor(win, controls);
        const box = fitGameBox(room.width, room.height);
        canvas.style.width = `${box.width}px`;
        canvas.style.height = `${box.height}px`;
        snapToScreenPixels(win, canvas);
    };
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
            if (agrees) {
                exact = true;
                follow(device.inlineSize, device.blockSize);
            } else {
                exact = false;
                guess();
            }
        });
        try {
            observer.observe(canvas, { box: "device-pixel-content-box" });
        } catch {
            observer.observe(canvas);
        }
        // The line of controls wraps on a narrow screen and grows when the
        // sound note shows: the canvas makes room for it.
        new win.ResizeObserver(fit).observe(controls);
    }
    // The ratio alone changes when the window moves to another screen.
    const watchRatio = () => {
        const query = win.matchMedia?.(`(resolution: ${win.devicePixelRatio}dppx)`);
        query?.addEventListener("change", () => {
            fit();
            guess();
            watchRatio();
        }, { once: true });
    };
    watchRatio();
    win.addEventListener("resize", () => {
        fit();
        if (typeof win.ResizeObserver !== "function") guess();
    });
    fit();
    guess();
}
