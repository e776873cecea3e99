// The line under the canvas speaks to the player's own input: keys, wheel
// and mouse on a desktop, taps and drags on a phone or a tablet without them.

const kKeysHelp = "Space or click: start · ← → wheel or drag: steer · P: pause · M: mute · Esc: end";
const kKeysSoundNote = " · sound off: a tap or a key turns it on";
const kTouchHelp = "Tap: start or go on · drag round the middle: steer";
const kTouchSoundNote = " · sound off: a tap turns it on";
export const kPadHelp = " · pad: A start · stick or d-pad: steer · Start: pause";

// A screen that is only touched: its main pointer is a finger and no mouse
// or pen is there at all. A tablet with a mouse or a keyboard's touchpad
// counts as a desktop.
export function touchOnly(matchMedia) {
    if (typeof matchMedia !== "function") return false;
    return matchMedia("(pointer: coarse)").matches && !matchMedia("(any-pointer: fine)").matches;
}

// {help, soundNote}: the words for the player's input.
export function controlsText(touch) {
    return touch ? { help: kTouchHelp, soundNote: kTouchSoundNote } : { help: kKeysHelp, soundNote: kKeysSoundNote };
}

// Writes the words now, and again when a mouse comes or goes, then calls
// `changed` (the line may have grown or shrunk). Returns a function that
// adds the pad's controls once a pad shows itself.
export function speakToInput(win, help, soundNote, changed = () => {}) {
    const match = (query) => win.matchMedia?.(query);
    let pads = false;
    const write = () => {
        const text = controlsText(touchOnly(match));
        help.textContent = pads ? text.help + kPadHelp : text.help;
        soundNote.textContent = text.soundNote;
    };
    for (const query of ["(pointer: coarse)", "(any-pointer: fine)"]) {
        match(query)?.addEventListener?.("change", () => {
            write();
            changed();
        });
    }
    write();
    return () => {
        if (pads) return;
        pads = true;
        write();
        changed();
    };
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

// The sound button says what it will do.
export function soundButtonLabel(muted) {
    return muted ? "Unmute" : "Mute";
}
