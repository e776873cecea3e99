import assert from "node:assert/strict";
import { describe, it } from "node:test";

import { ownField, shareLink } from "../page_share.js";

// The read-only field, recording what is done to it.
function field() {
    const done = [];
    return {
        done,
        value: "",
        hidden: true,
        focus: () => done.push("focus"),
        select: () => done.push("select"),
    };
}

describe("sharing the best game's link", () => {
    const link = "https://example.org/#replay=QUJD";
    const clipboards = [
        { name: "a clipboard that takes it", clipboard: { writeText: async () => {} }, result: "copied" },
        { name: "a clipboard that refuses", clipboard: { writeText: async () => Promise.reject(new DOMException("no", "NotAllowedError")) }, result: "shown" },
        { name: "a clipboard that throws", clipboard: { writeText: () => { throw new TypeError("no"); } }, result: "shown" },
        { name: "no clipboard (an address that is not https)", clipboard: undefined, result: "shown" },
    ];
    for (const { name, clipboard, result } of clipboards) {
        it(`with ${name}: the link ${result === "copied" ? "copied" : "selected in the field"}, and the player told`, async () => {
            const written = [];
            const spy = clipboard && { writeText: (text) => (written.push(text), clipboard.writeText(text)) };
            const box = field();
            const said = [];
            assert.equal(await shareLink(link, { clipboard: spy, field: box, say: (text) => said.push(text) }), result);
            if (clipboard) assert.deepEqual(written, [link]);
            assert.equal(said.length, 1);
            if (result === "copied") {
                assert.equal(box.hidden, true);
                assert.match(said[0], /copied/);
            } else {
                assert.deepEqual([box.value, box.hidden, box.done], [link, false, ["focus", "select"]]);
                assert.match(said[0], /selected below/);
            }
        });
    }

    it("keeps the field's presses, keys and menu from the game", () => {
        const box = new EventTarget();
        ownField(box);
        for (const type of ["pointerdown", "keydown", "contextmenu"]) {
            const event = new Event(type, { bubbles: true });
            box.dispatchEvent(event);
            assert.equal(event.cancelBubble, true, type);
        }
    });
});
