import assert from "node:assert/strict";
import { describe, it } from "node:test";

import { fitGameBox } from "../page_layout.js";

describe("the canvas's box", () => {
    // Room for the canvas (the window less the line of controls) -> its box.
    const cases = [
        { room: [800, 600], box: [800, 600] },
        { room: [1920, 1080 - 30], box: [1400, 1050] },
        { room: [3840, 2160 - 40], box: [2824, 2118] },
        { room: [360, 640 - 25], box: [360, 270] },
        { room: [640, 360 - 25], box: [444, 333] },
        { room: [801, 601], box: [800, 600] },
        { room: [3, 100], box: [0, 0] },
        { room: [500, -20], box: [0, 0] },
    ];
    for (const { room, box } of cases) {
        it(`in ${room[0]} x ${room[1]} is ${box[0]} x ${box[1]}`, () => {
            const fitted = fitGameBox(room[0], room[1]);
            assert.deepEqual([fitted.width, fitted.height], box);
            assert.equal(fitted.width * 3, fitted.height * 4, "4:3");
        });
    }
});
