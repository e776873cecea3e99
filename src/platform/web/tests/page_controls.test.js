import assert from "node:assert/strict";
import { describe, it } from "node:test";

import { controlsText, fastButtonLabel, followTouchOnly, kPadHelp, ownButton, soundButtonLabel, speakToInput, touchOnly } from
    "../page_controls.js";

// A matchMedia that answers from a table of the queries that match.
const mediaWith = (matching) => (query) => ({ matches: matching.includes(query) });

describe("the line under the canvas", () => {
    const cases = [
        { what: "a phone", matching: ["(pointer: coarse)", "(any-pointer: coarse)"], touch: true },
        { what: "a desktop", matching: ["(pointer: fine)", "(any-pointer: fine)"], touch: false },
        { what: "a touch screen laptop", matching: ["(pointer: fine)", "(any-pointer: fine)", "(any-pointer: coarse)"], touch: false },
        { what: "a tablet with a mouse", matching: ["(pointer: coarse)", "(any-pointer: coarse)", "(any-pointer: fine)"], touch: false },
        { what: "a browser with no pointer", matching: [], touch: false },
    ];
    for (const { what, matching, touch } of cases) {
        it(`on ${what} speaks of ${touch ? "taps" : "keys"}, in play and while a replay is watched`, () => {
            assert.equal(touchOnly(mediaWith(matching)), touch);
            const text = controlsText(touchOnly(mediaWith(matching)));
            const words = text.help + text.soundNote;
            const watching = controlsText(touchOnly(mediaWith(matching)), true).help;
            if (touch) {
                assert.match(words, /tap/i);
                assert.doesNotMatch(words, /key|space|click|wheel|esc/i);
                assert.match(watching, /tap/i);
                assert.doesNotMatch(watching, /key|click|esc|F:|P/);
            } else {
                assert.match(words, /Space/);
                assert.match(words, /key/);
                assert.match(watching, /P.*F.*Esc/);
            }
        });
    }

    it("takes a browser without matchMedia for a desktop", () => {
        assert.equal(touchOnly(undefined), false);
    });
});

// A window whose pointers the test sets; each query's list tells of a change.
function windowWith(matching) {
    const lists = new Map();
    const win = {
        matchMedia(query) {
            if (!lists.has(query)) lists.set(query, new EventTarget());
            const list = lists.get(query);
            list.matches = matching.includes(query);
            return list;
        },
        // A mouse comes or goes: every list tells of it.
        change(now) {
            matching = now;
            for (const list of lists.values()) list.dispatchEvent(new Event("change"));
        },
    };
    return win;
}

describe("the pad's words", () => {
    const desktop = ["(pointer: fine)", "(any-pointer: fine)"];
    const phone = ["(pointer: coarse)", "(any-pointer: coarse)"];

    function speaking(matching) {
        const win = windowWith(matching);
        const help = { textContent: "" };
        const soundNote = { textContent: "" };
        let changes = 0;
        const { showPads, showWatching } = speakToInput(win, help, soundNote, () => changes++);
        return { win, help, showPads, showWatching, changes: () => changes };
    }

    it("are added once a pad shows itself, once however often it is told", () => {
        const { help, showPads, changes } = speaking(desktop);
        const keys = controlsText(false).help;
        assert.equal(help.textContent, keys);
        showPads();
        showPads();
        assert.equal(help.textContent, keys + kPadHelp);
        assert.equal(changes(), 1);
    });

    it("stay when a mouse comes or goes", () => {
        const { win, help, showPads } = speaking(desktop);
        showPads();
        win.change(phone);
        assert.equal(help.textContent, controlsText(true).help + kPadHelp);
    });

    it("give way to a replay's controls while one is watched, and come back after", () => {
        const { win, help, showPads, showWatching } = speaking(desktop);
        showPads();
        showWatching(true);
        assert.equal(help.textContent, controlsText(false, true).help);
        win.change(phone);
        assert.equal(help.textContent, controlsText(true, true).help);
        showWatching(false);
        assert.equal(help.textContent, controlsText(true).help + kPadHelp);
    });
});

describe("the title's words", () => {
    it("follow the screen: told at once, and again as a mouse comes or goes", () => {
        const win = windowWith(["(pointer: coarse)", "(any-pointer: coarse)"]);
        const told = [];
        followTouchOnly(win, (touch) => told.push(touch));
        assert.deepEqual(told, [true]);
        win.change(["(pointer: coarse)", "(any-pointer: coarse)", "(any-pointer: fine)"]);
        assert.equal(told.at(-1), false);
        win.change(["(pointer: coarse)", "(any-pointer: coarse)"]);
        assert.equal(told.at(-1), true);
    });

    it("are the keys' in a browser without matchMedia", () => {
        const told = [];
        followTouchOnly({}, (touch) => told.push(touch));
        assert.deepEqual(told, [false]);
    });
});

describe("the sound button and the replay's speed", () => {
    it("say what they will do", () => {
        assert.deepEqual([false, true].map(soundButtonLabel), ["Mute", "Unmute"]);
        assert.deepEqual([false, true].map(fastButtonLabel), ["Fast", "Normal speed"]);
    });
});

describe("a button of the line under the canvas", () => {
    // A button in the page: an event on it goes on up to the page unless
    // the button stops it, as events bubble in a document.
    function buttonInPage() {
        const did = [];
        const page = new EventTarget();
        for (const type of ["pointerdown", "click"]) page.addEventListener(type, () => did.push(`page ${type}`));
        const button = new EventTarget();
        button.blur = () => did.push("blur");
        ownButton(button, () => did.push("press"));
        const send = (type) => {
            const event = new Event(type, { bubbles: true });
            button.dispatchEvent(event);
            if (!event.cancelBubble) page.dispatchEvent(event);
        };
        return { did, send };
    }

    it("keeps its pointer from the page, so that a press neither launches nor steers", () => {
        const { did, send } = buttonInPage();
        send("pointerdown");
        assert.deepEqual(did, []);
    });

    it("lets go of the focus after its press, so that Space does not press it again", () => {
        const { did, send } = buttonInPage();
        send("click");
        // The click still reaches the page: a gesture that lets sound start.
        assert.deepEqual(did, ["press", "blur", "page click"]);
    });
});
