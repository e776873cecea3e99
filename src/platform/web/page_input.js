// The browser's keyboard, wheel and pointer events, turned into the game's input.

import { Key } from "./browser_game.js";
import { kPicture } from "./page_resolution.js";
import { Action, settingsKeyName } from "./page_settings.js";

const KEYS_BY_NAME = new Map([
    ["ArrowLeft", Key.Left],
    ["Left", Key.Left],
    ["ArrowRight", Key.Right],
    ["Right", Key.Right],
    [" ", Key.Space],
    ["Spacebar", Key.Space],
    ["Escape", Key.Escape],
    ["Esc", Key.Escape],
    ["p", Key.Pause],
    ["P", Key.Pause],
    ["m", Key.Mute],
    ["M", Key.Mute],
    ["f", Key.Fast],
    ["F", Key.Fast],
]);
const KEYS_BY_PLACE = new Map([
    ["ArrowLeft", Key.Left],
    ["ArrowRight", Key.Right],
    ["Space", Key.Space],
    ["Escape", Key.Escape],
    ["KeyP", Key.Pause],
    ["KeyM", Key.Mute],
    ["KeyF", Key.Fast],
]);

// The game's key for a keyboard event, by the key's name or else by its place
// on the keyboard; null for every other key. The place serves keyboards that
// write other letters there (Cyrillic, Greek); a key that writes a Latin
// letter or a sign is taken by its name alone, so that AZERTY's comma, where
// QWERTY has its M, does not mute.
export function gameKeyOf(event) {
    const byName = KEYS_BY_NAME.get(event.key);
    if (byName !== undefined) return byName;
    if (typeof event.key === "string" && /^[\x21-\x7e]$/.test(event.key)) return null;
    return KEYS_BY_PLACE.get(event.code) ?? null;
}

const KEYS_BY_ACTION = new Map([
    [Action.Left, Key.Left],
    [Action.Right, Key.Right],
    [Action.Start, Key.Space],
    [Action.Pause, Key.Pause],
    [Action.Mute, Key.Mute],
]);

// The game's key for a keyboard event with the player's settings (a
// PageSettings): the keys of play as the player chose them; Escape and F
// (a replay's fast) are always the same. Null for every other key.
export function playKeyOf(event, settings) {
    const name = settingsKeyName(event);
    if (name === "escape") return Key.Escape;
    if (name === "f") return Key.Fast;
    const action = settings.actionOf(name);
    return action === null ? null : KEYS_BY_ACTION.get(action);
}

// What a browser reports for one notch of a wheel: Chromium in pixels,
// Firefox in lines. A page is taken as one notch.
const PIXELS_PER_NOTCH = 100;
const LINES_PER_NOTCH = 3;

// The browser's deltaY grows downward, SFML's wheel delta upward: the sign
// turns so that the wheel moves the lane the same way as on the desktop.
export function wheelNotches(deltaY, deltaMode) {
    const perNotch = deltaMode === 0 ? PIXELS_PER_NOTCH : deltaMode === 1 ? LINES_PER_NOTCH : 1;
    return -deltaY / perNotch;
}

// A position in the page, in whole pixels of the game's picture however the
// page has scaled the canvas.
export function pictureOf(clientX, clientY, box, pictureWidth, pictureHeight) {
    return {
        x: Math.floor(((clientX - box.left) * pictureWidth) / box.width),
        y: Math.floor(((clientY - box.top) * pictureHeight) / box.height),
    };
}

// The whole page is the game's window: keys, the wheel and pointers anywhere
// in it reach the game, and nothing scrolls or zooms. With the player's
// settings (a PageSettings), their keys play, S on the title opens their
// screen, and while it is open every key and press is the screen's.
export function listenForInput(win, canvas, game, settings = null) {
    win.addEventListener("keydown", (event) => {
        // Shortcuts with Ctrl, Alt or Meta stay the browser's (Alt+Left goes back).
        if (event.ctrlKey || event.altKey || event.metaKey) return;
        if (settings?.isOpen()) {
            event.preventDefault();
            if (!event.repeat) settings.pressKey(settingsKeyName(event));
            return;
        }
        if (settings && settingsKeyName(event) === "s" && settings.openFromTitle()) {
            event.preventDefault();
            return;
        }
        const key = settings ? playKeyOf(event, settings) : gameKeyOf(event);
        if (key === null) {
            // Any other key is a gesture that lets sound start.
            game.gesture();
            return;
        }
        // The arrows and Space would scroll the page.
        if (key !== Key.Escape) event.preventDefault();
        // The desktop turns key repeat off: a key held down counts once.
        if (event.repeat) return;
        game.pressKey(key);
    });

    win.addEventListener(
        "wheel",
        (event) => {
            event.preventDefault();
            const notches = wheelNotches(event.deltaY, event.deltaMode);
            if (notches !== 0) game.turnWheel(notches);
        },
        { passive: false },
    );

    // Mouse, pen and touch alike; one pointer steers at a time.
    let steering = null;
    const pointerPosition = (event) =>
        pictureOf(event.clientX, event.clientY, canvas.getBoundingClientRect(), kPicture.width, kPicture.height);
    win.addEventListener("pointerdown", (event) => {
        // A mouse keeps its id: pressed again, it is the same pointer, even if
        // its last release happened outside the page.
        if (steering !== null && steering !== event.pointerId) return;
        const { x, y } = pointerPosition(event);
        if (settings?.isOpen()) {
            settings.press(x, y);
            return;
        }
        if (!game.pressPointer(x, y)) return;
        steering = event.pointerId;
        try {
            // Keeps the drag going when the pointer leaves the page.
            canvas.setPointerCapture(event.pointerId);
        } catch {
            // A pointer that is already gone cannot be captured; its release follows.
        }
    });
    win.addEventListener("pointermove", (event) => {
        if (event.pointerId !== steering) return;
        const { x, y } = pointerPosition(event);
        game.movePointer(x, y);
    });
    const release = (event) => {
        if (event.pointerId !== steering) return;
        steering = null;
        game.releasePointer();
    };
    for (const type of ["pointerup", "pointercancel", "lostpointercapture"]) {
        win.addEventListener(type, release);
    }
    // A held right button or a long touch steers, as any button does on the desktop.
    win.addEventListener("contextmenu", (event) => event.preventDefault());
    // Some browsers let sound start only when a touch ends or a click
    // completes; a sound that the browser stopped starts again on any of them.
    for (const type of ["touchend", "pointerup", "click"]) win.addEventListener(type, () => game.gesture());
}
