// Gamepads, through the browser's Gamepad API. The browser tells of a pad
// only once one of its buttons is pressed; from then on the page reads every
// pad once a frame, while any is there, and hands over what changed.

// The game's numbers for a pad's controls (web_session.h's PadAxis and
// PadButton, as page_exports.cpp takes them).
export const PadAxis = Object.freeze({ Stick: 0, Dpad: 1 });
export const PadButton = Object.freeze({ A: 0, Start: 1 });

// In the standard mapping: A, Start, and the d-pad's left and right.
const STANDARD = { a: 0, start: 9, left: 14, right: 15 };

function pressed(button) {
    return typeof button === "object" ? Boolean(button?.pressed) : button === 1;
}

// What the game wants of a pad, from -100 to 100 for the axes as the
// desktop's SFML counts them. A pad without the standard mapping has its
// buttons and axes where its maker put them: only its first axis and first
// button are taken, which are the left stick and A on most.
export function controlsOf(pad) {
    const buttons = pad.buttons ?? [];
    const stick = Number(pad.axes?.[0] ?? 0) * 100;
    if (pad.mapping !== "standard") {
        return { stick, dpad: 0, a: pressed(buttons[0]), start: false };
    }
    const dpad = (pressed(buttons[STANDARD.right]) ? 100 : 0) - (pressed(buttons[STANDARD.left]) ? 100 : 0);
    return { stick, dpad, a: pressed(buttons[STANDARD.a]), start: pressed(buttons[STANDARD.start]) };
}

// `game`: the BrowserGame (moveAxis, holdButton, losePad); `onPadSeen()` is
// called when the first pad shows itself.
export function followGamepads(win, nav, game, onPadSeen = () => {}) {
    if (typeof nav?.getGamepads !== "function") return;
    const known = new Map(); // the pad's index -> the controls last handed over
    let frame = 0;
    let seen = false;

    const read = () => {
        try {
            return Array.from(nav.getGamepads() ?? []).filter((pad) => pad && pad.connected !== false);
        } catch {
            // A page the browser keeps from its pads (a policy): no pads.
            return [];
        }
    };
    const handOver = (index, now) => {
        const was = known.get(index) ?? { stick: 0, dpad: 0, a: false, start: false };
        known.set(index, now);
        if (now.stick !== was.stick) game.moveAxis(index, PadAxis.Stick, now.stick);
        if (now.dpad !== was.dpad) game.moveAxis(index, PadAxis.Dpad, now.dpad);
        if (now.a !== was.a) game.holdButton(index, PadButton.A, now.a);
        if (now.start !== was.start) game.holdButton(index, PadButton.Start, now.start);
    };
    const poll = () => {
        frame = 0;
        const pads = read();
        const present = new Set();
        for (const pad of pads) {
            present.add(pad.index);
            handOver(pad.index, controlsOf(pad));
        }
        for (const index of [...known.keys()]) {
            if (present.has(index)) continue;
            known.delete(index);
            game.losePad(index);
        }
        if (pads.length > 0 && !seen) {
            seen = true;
            onPadSeen();
        }
        // Read again next frame while a pad is there; the browser tells of the next one.
        if (pads.length > 0) frame = win.requestAnimationFrame(poll);
    };
    const follow = () => {
        if (frame === 0) frame = win.requestAnimationFrame(poll);
    };
    win.addEventListener("gamepadconnected", follow);
    // A pad that was there before the page (a reload) shows at once in some browsers.
    follow();
}
