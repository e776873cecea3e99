// Gamepads, through the browser's Gamepad API. The browser tells of a pad
// only once one of its buttons is pressed; from then on the page reads every
// pad once a frame, while any is there, and hands over what changed.
//
// Listening costs: Chromium reads the pads several hundred times a second
// for a page that listens for "gamepadconnected" or has called
// getGamepads(), some 3 % of a core, until the page is hidden or its last
// pad listener goes (measured: a getGamepads() call alone keeps it reading
// for the page's life; removing the listener ends it, calls or not; shown
// again, it reads again for a page that ever asked). So the page listens
// only where a pad may be in use (want()), and once a pad has been seen in
// this visit, always, as the desktop's paused game wakes for a pad only
// while one is plugged in.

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
// called when the first pad shows itself. Listens from the start, as on the
// title; returns {want(listening)}: whether the game is where a pad may be in
// use (play, a replay watched, the title), or not (paused, hidden), where it
// listens on only once a pad has been seen.
export function followGamepads(win, nav, game, onPadSeen = () => {}) {
    if (typeof nav?.getGamepads !== "function") return { want() {} };
    const known = new Map(); // the pad's index -> the controls last handed over
    let frame = 0;
    let seen = false;
    let listening = false;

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
    const listen = () => {
        if (listening) return;
        listening = true;
        win.addEventListener("gamepadconnected", follow);
        // A pad that was there before the page (a reload) shows at once in
        // some browsers; one that connected while the page did not listen
        // told no one.
        follow();
    };
    const stopListening = () => {
        if (frame !== 0) win.cancelAnimationFrame(frame);
        frame = 0;
        if (!listening) {
            // Chromium, shown again, reads the pads once more for a page
            // that ever asked for them, until a last pad listener goes.
            win.addEventListener("gamepadconnected", follow);
        }
        listening = false;
        win.removeEventListener("gamepadconnected", follow);
    };
    listen();
    return {
        want(wanted) {
            if (wanted || seen) listen();
            else stopListening();
        },
    };
}
