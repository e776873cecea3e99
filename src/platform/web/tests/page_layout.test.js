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

    // At a screen's ratio the box is whole pixels of the screen, not of CSS:
    // a phone upright takes its width to the last pixel or two.
    const screens = [
        { room: [390, 844 - 40], ratio: 3, pixels: [1168, 876] },
        { room: [320, 568 - 40], ratio: 2, pixels: [640, 480] },
        { room: [411, 900], ratio: 2.625, pixels: [1076, 807] },
        { room: [1280, 800 - 35], ratio: 2, pixels: [2040, 1530] },
        { room: [800, 700 - 30], ratio: 1, pixels: [800, 600] },
    ];
    for (const { room, ratio, pixels } of screens) {
        it(`in ${room[0]} x ${room[1]} at ${ratio} is ${pixels[0]} x ${pixels[1]} of the screen's pixels`, () => {
            const fitted = fitGameBox(room[0], room[1], ratio);
            assert.deepEqual([Math.round(fitted.width * ratio), Math.round(fitted.height * ratio)], pixels);
            assert.ok(fitted.width <= room[0] && fitted.height <= room[1], "inside the room");
            assert.ok(room[0] - fitted.width < 4 / ratio || room[1] - fitted.height < 3 / ratio, "as large as fits");
        });
    }
});
