// The line under the canvas speaks to the player's own input: keys, wheel
// and mouse on a desktop, taps and drags on a phone or a tablet without them.

const kKeysHelp = "Space or click: start · ← → wheel or drag: steer · P: pause · M: mute · Esc: end";
const kKeysSoundNote = " · sound off: a tap or a key turns it on";
const kTouchHelp = "Tap: start or go on · drag round the middle: steer";
const kTouchSoundNote = " · sound off: a tap turns it on";
export const kPadHelp = " · pad: A start · stick or d-pad: steer · Start: pause";
// While a replay is watched: its own controls, which the buttons beside
// the line offer to a finger.
const kKeysWatchHelp = "P or click: pause · F: fast · Esc: stop watching";
const kTouchWatchHelp = "Tap: pause or go on";

// A screen that is only touched: its main pointer is a finger and no mouse
// or pen is there at all. A tablet with a mouse or a keyboard's touchpad
// counts as a desktop.
export function touchOnly(matchMedia) {
    if (typeof matchMedia !== "function") return false;
    return matchMedia("(pointer: coarse)").matches && !matchMedia("(any-pointer: fine)").matches;
}

// Calls `use(touch)` with whether the screen is only touched, now and again
// whenever a mouse or a pen comes or goes.
export function followTouchOnly(win, use) {
    const match = typeof win.matchMedia === "function" ? (query) => win.matchMedia(query) : undefined;
    const tell = () => use(touchOnly(match));
    for (const query of ["(pointer: coarse)", "(any-pointer: fine)"]) {
        match?.(query)?.addEventListener?.("change", tell);
    }
    tell();
}

// {help, soundNote}: the words for the player's input, in play or while a
// replay is watched.
export function controlsText(touch, watching = false) {
    const soundNote = touch ? kTouchSoundNote : kKeysSoundNote;
    if (watching) return { help: touch ? kTouchWatchHelp : kKeysWatchHelp, soundNote };
    return { help: touch ? kTouchHelp : kKeysHelp, soundNote };
}

// Writes the words now, and again when a mouse comes or goes, then calls
// `changed` (the line may have grown or shrunk). Returns {showPads}, which
// adds the pad's controls once a pad shows itself, and {showWatching}, which
// speaks of a replay's controls while one is watched.
export function speakToInput(win, help, soundNote, changed = () => {}) {
    const match = (query) => win.matchMedia?.(query);
    let pads = false;
    let watching = false;
    const write = () => {
        const text = controlsText(touchOnly(match), watching);
        // A pad does nothing to a replay.
        help.textContent = pads && !watching ? text.help + kPadHelp : text.help;
        soundNote.textContent = text.soundNote;
    };
    for (const query of ["(pointer: coarse)", "(any-pointer: fine)"]) {
        match(query)?.addEventListener?.("change", () => {
            write();
            changed();
        });
    }
    write();
    const showPads = () => {
        if (pads) return;
        pads = true;
        write();
        changed();
    };
    const showWatching = (now) => {
        if (watching === now) return;
        watching = now;
        write();
        changed();
    };
    return { showPads, showWatching };
}

// A button of the line under the canvas: its press is its own, so it
// neither starts play nor steers, and Space, the game's key, does not press
// it again.
export function ownButton(button, onPress) {
    button.addEventListener("pointerdown", (event) => event.stopPropagation());
    button.addEventListener("click", () => {
        onPress();
        button.blur();
    });
}

// The sound button says what it will do, and so does the replay's speed.
export function soundButtonLabel(muted) {
    return muted ? "Unmute" : "Mute";
}

export function fastButtonLabel(fast) {
    return fast ? "Normal speed" : "Fast";
}
