// The canvas, scaled to fit the window: the game keeps its 800 x 600
// picture, and the page shows it as large as the window allows.

import { watchDensity } from "./page_resolution.js";

// The largest 4:3 box of the screen's whole pixels inside `width` x
// `height` CSS pixels, at `ratio` screen pixels to a CSS pixel, in CSS
// pixels: a phone of 390 at 3 gives it 1168 of its 1170 pixels, where whole
// CSS pixels would give 1164.
export function fitGameBox(width, height, ratio = 1) {
    const unit = Math.max(0, Math.floor(Math.min((width * ratio) / 4, (height * ratio) / 3)));
    return { width: (unit * 4) / ratio, height: (unit * 3) / ratio };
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
// it, now and whenever the window changes size or moves to a screen of
// another density. Returns the fitting itself, for whoever changes the line
// of controls (the sound note shown or hidden): done there and then rather
// than by a ResizeObserver on the line, whose change of the canvas within
// an observer's round some browsers report as an error.
export function keepCanvasFitted(win, canvas, controls) {
    const fit = () => {
        const room = roomFor(win, controls);
        const box = fitGameBox(room.width, room.height, win.devicePixelRatio || 1);
        canvas.style.width = `${box.width}px`;
        canvas.style.height = `${box.height}px`;
        snapToScreenPixels(win, canvas);
    };
    win.addEventListener("resize", fit);
    watchDensity(win, fit);
    fit();
    return fit;
}
