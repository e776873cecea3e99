import assert from "node:assert/strict";
import { describe, it } from "node:test";

import { drawingBufferSize } from "../page_resolution.js";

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
        { what: "a laptop at 2", device: [2040, 1530], buffer: [2040, 1530] },
        { what: "a 4K screen", device: [2880, 2160], buffer: [2880, 2160] },
        { what: "just the longest side", device: [4096, 3072], buffer: [4096, 3072] },
        { what: "past the longest side, shrunk whole", device: [5760, 4320], buffer: [4096, 3072] },
        { what: "no size yet", device: [0, 0], buffer: [800, 600] },
        { what: "nonsense", device: [NaN, 600], buffer: [800, 600] },
    ];
    for (const { what, device, buffer } of cases) {
        it(`${what}: ${device[0]} x ${device[1]} -> ${buffer[0]} x ${buffer[1]}`, () => {
            const size = drawingBufferSize(device[0], device[1]);
            assert.deepEqual([size.width, size.height], buffer);
        });
    }

    // The pace's steps: a share of the screen's pixels on each side.
    const scaled = [
        { what: "a step down from a laptop at 2", device: [2040, 1530], scale: 0.8, buffer: [1632, 1224] },
        { what: "rounded", device: [2040, 1530], scale: 0.64, buffer: [1306, 979] },
        { what: "never below the picture", device: [1044, 783], scale: 0.64, buffer: [800, 600] },
    ];
    for (const { what, device, scale, buffer } of scaled) {
        it(`${what}: ${device[0]} x ${device[1]} at ${scale} -> ${buffer[0]} x ${buffer[1]}`, () => {
            const size = drawingBufferSize(device[0], device[1], scale);
            assert.deepEqual([size.width, size.height], buffer);
        });
    }
});
