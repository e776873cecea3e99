// Replays written by hand, byte for byte as docs/replay-format.md lays them
// out, for the page to refuse or to play: each field can be set to what no
// game records.

// A varint: seven bits a byte, the lowest first.
function varint(value) {
    const bytes = [];
    let left = BigInt(value);
    while (left >= 0x80n) {
        bytes.push(Number(left & 0x7fn) | 0x80);
        left >>= 7n;
    }
    bytes.push(Number(left));
    return bytes;
}

function fixed(value, count) {
    const bytes = [];
    let left = BigInt(value);
    for (let i = 0; i < count; ++i) {
        bytes.push(Number(left & 0xffn));
        left >>= 8n;
    }
    return bytes;
}

// The frames' input: `quiet` frames with nothing, coded 128 to a byte at most.
export function quietFrames(quiet) {
    const bytes = [];
    for (let left = quiet; left > 0; left -= 128) bytes.push(Math.min(left, 128) - 1);
    return bytes;
}

// replayBytes(fields): a Uint8Array. Unless told, a replay of 40 frames on
// the title, quit, whose score, level and digest no game reaches.
export function replayBytes({
    magic = 'ZLMR',
    format = 1,
    version = [1, 0, 0],
    seed = 7,
    drawnBefore = 0,
    start = 0,
    frames = 40,
    inputs = quietFrames(frames),
    end = 1,
    score = 0,
    level = 1,
    digest = 0x0123456789abcdefn,
} = {}) {
    return Uint8Array.from([
        ...Buffer.from(magic, 'latin1'),
        format,
        ...version,
        ...fixed(seed, 4),
        ...varint(drawnBefore),
        start,
        ...varint(frames),
        ...varint(inputs.length),
        ...inputs,
        end,
        ...varint(score),
        ...varint(level),
        ...fixed(digest, 8),
    ]);
}

// The bytes as base64url without padding, as the page's links carry them.
export const base64url = (bytes) => Buffer.from(bytes).toString('base64url');
