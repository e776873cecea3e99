// The fields of a replay's bytes, read as docs/replay-format.md lays them
// out, so that a test knows what a replay yields without asking the server,
// and where its input and its digest lie to damage them.

function varintAt(bytes, at) {
    let value = 0n;
    let shift = 0n;
    for (;;) {
        if (at >= bytes.length) throw new Error('a replay cut short');
        const byte = bytes[at++];
        value |= BigInt(byte & 0x7f) << shift;
        if ((byte & 0x80) === 0) return { value, at };
        shift += 7n;
    }
}

// replayFields(bytes): { seed, start, frames, inputsAt, inputsLength, end,
// score, level, digestAt } (numbers; the offsets index `bytes`).
export function replayFields(bytes) {
    if (Buffer.from(bytes.subarray(0, 4)).toString('latin1') !== 'ZLMR') throw new Error('not a replay');
    const seed = Buffer.from(bytes.buffer, bytes.byteOffset).readUInt32LE(8);
    let at = 12;
    ({ at } = varintAt(bytes, at));  // drawn before
    const start = bytes[at++];
    const frames = varintAt(bytes, at);
    const length = varintAt(bytes, frames.at);
    const inputsAt = length.at;
    at = inputsAt + Number(length.value);
    const end = bytes[at++];
    const score = varintAt(bytes, at);
    const level = varintAt(bytes, score.at);
    return {
        seed,
        start,
        frames: Number(frames.value),
        inputsAt,
        inputsLength: Number(length.value),
        end,
        score: Number(score.value),
        level: Number(level.value),
        digestAt: level.at,
    };
}
