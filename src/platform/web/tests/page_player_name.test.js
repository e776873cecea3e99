import assert from "node:assert/strict";
import { describe, it } from "node:test";

import { nameProblem, tidyName } from "../page_player_name.js";

describe("a name for the board", () => {
    const cases = [
        ["ann", null],
        ["a", null],
        ["twelve chars", null],
        ["zz top 2000!", null],
        ["", /needed/],
        ["thirteen char", /at most 12/],
        ["ann_", /“_” is none/],
        ["anné", /“é” is none/],
        ["Ann", /“A” is none/], // the field writes it lower-case before it gets here
        ["ann\tb", /that space is none/],
        ["😀", /“😀” is none/], // one character, though two in UTF-16
    ];
    for (const [name, problem] of cases) {
        it(`${JSON.stringify(name)}: ${problem ?? "goes on the board"}`, () => {
            const said = nameProblem(name);
            if (problem === null) assert.equal(said, null);
            else assert.match(said, problem);
        });
    }

    it("is written in lower case as it is typed", () => assert.equal(tidyName("ANN Lee!"), "ann lee!"));
});
