import assert from "node:assert/strict";
import { describe, it } from "node:test";

import { drawingBufferSize, kMostScale } from "../page_resolution.js";

describe("the canvas's drawing buffer", () => {
    // The canvas on screen, in the screen's pixels -> its drawing buffer.
    const cases = [
        { what: "a desktop at the picture's size", device: [800, 600], buffer: [800, 600] },
        { what: "shown smaller: the browser shrinks the picture", device: [388, 291], buffer: [800, 600] },
        { what: "a phone in portrait at 3", device: [1164, 873], buffer: [1164, 873] },
        { what: "a phone in landscape at 3", device: [1416, 1062], buffer: [1416, 1062] },
        { what: "full screen, 1920 x 1080", device: [1396, 1047], buffer: [1396, 1047] },
        { what: "a fractional density, rounded", device: [1256.6, 942.4], buffer: [1257, 942] },
        { what: "wider than 4:3 by a rounding", device: [1201, 900], buffer: [1201, 900] },
        { what: "just the cap", device: [1600, 1200], buffer: [1600, 1200] },
        { what: "a laptop at 2: the cap", device: [2048, 1536], buffer: [1600, 1200] },
        { what: "a 4K screen: the cap", device: [2880, 2160], buffer: [1600, 1200] },
        { what: "no size yet", device: [0, 0], buffer: [800, 600] },
        { what: "nonsense", device: [NaN, 600], buffer: [800, 600] },
    ];
    for (const { what, device, buffer } of cases) {
        it(`${what}: ${device[0]} x ${device[1]} -> ${buffer[0]} x ${buffer[1]}`, () => {
            const size = drawingBufferSize(device[0], device[1]);
            assert.deepEqual([size.width, size.height], buffer);
        });
    }

    it("the cap is twice the picture, which a software renderer draws at the game's pace", () => {
        assert.deepEqual([800 * kMostScale, 600 * kMostScale], [1600, 1200]);
    });
});
