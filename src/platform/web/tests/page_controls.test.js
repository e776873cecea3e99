import assert from "node:assert/strict";
import { describe, it } from "node:test";

import { controlsText, touchOnly } from "../page_controls.js";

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
        it(`on ${what} speaks of ${touch ? "taps" : "keys"}`, () => {
            assert.equal(touchOnly(mediaWith(matching)), touch);
            const text = controlsText(touchOnly(mediaWith(matching)));
            const words = text.help + text.soundNote;
            if (touch) {
                assert.match(words, /tap/i);
                assert.doesNotMatch(words, /key|space|click|wheel|esc/i);
            } else {
                assert.match(words, /Space/);
                assert.match(words, /key/);
            }
        });
    }

    it("takes a browser without matchMedia for a desktop", () => {
        assert.equal(touchOnly(undefined), false);
    });
});
