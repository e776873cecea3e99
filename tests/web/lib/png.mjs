// Reads and writes the PNG files the tests meet: 8-bit grey, grey with alpha,
// RGB or RGBA, not interlaced (what browsers' screenshots and the desktop's
// image writer give). Pixels come out as RGBA, row after row.
import { deflateSync, inflateSync } from 'node:zlib';

const kSignature = Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]);
const kChannels = { 0: 1, 2: 3, 4: 2, 6: 4 };

function paeth(a, b, c) {
    const p = a + b - c;
    const pa = Math.abs(p - a);
    const pb = Math.abs(p - b);
    const pc = Math.abs(p - c);
    if (pa <= pb && pa <= pc) return a;
    return pb <= pc ? b : c;
}

// decodePng(bytes): {width, height, data} with data an RGBA Uint8Array.
export function decodePng(bytes) {
    if (!bytes.subarray(0, 8).equals(kSignature)) throw new Error('not a PNG file');
    let width = 0;
    let height = 0;
    let channels = 0;
    const compressed = [];
    for (let at = 8; at < bytes.length;) {
        const length = bytes.readUInt32BE(at);
        const type = bytes.toString('latin1', at + 4, at + 8);
        const body = bytes.subarray(at + 8, at + 8 + length);
        if (type === 'IHDR') {
            width = body.readUInt32BE(0);
            height = body.readUInt32BE(4);
            const [depth, colourType, , , interlace] = body.subarray(8, 13);
            channels = kChannels[colourType] ?? 0;
            if (depth !== 8 || channels === 0 || interlace !== 0) {
                throw new Error(`unsupported PNG: depth ${depth}, colour type ${colourType}, interlace ${interlace}`);
            }
        } else if (type === 'IDAT') {
            compressed.push(body);
        } else if (type === 'IEND') {
            break;
        }
        at += 12 + length;
    }
    const raw = inflateSync(Buffer.concat(compressed));
    const stride = width * channels;
    const rows = new Uint8Array(stride * height);
    for (let y = 0; y < height; ++y) {
        const filter = raw[y * (stride + 1)];
        const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
        const out = y * stride;
        const above = out - stride;
        if (filter > 4) throw new Error(`bad PNG row filter ${filter}`);
        for (let i = 0; i < stride; ++i) {
            const left = i >= channels ? rows[out + i - channels] : 0;
            const up = y > 0 ? rows[above + i] : 0;
            let predicted = 0;
            if (filter === 1) predicted = left;
            else if (filter === 2) predicted = up;
            else if (filter === 3) predicted = (left + up) >> 1;
            else if (filter === 4) predicted = paeth(left, up, y > 0 && i >= channels ? rows[above + i - channels] : 0);
            rows[out + i] = (line[i] + predicted) & 0xff;
        }
    }
    const data = new Uint8Array(width * height * 4);
    const grey = channels <= 2;
    for (let p = 0, at = 0; p < width * height; ++p, at += channels) {
        data[p * 4] = rows[at];
        data[p * 4 + 1] = grey ? rows[at] : rows[at + 1];
        data[p * 4 + 2] = grey ? rows[at] : rows[at + 2];
        data[p * 4 + 3] = channels === 2 ? rows[at + 1] : channels === 4 ? rows[at + 3] : 255;
    }
    return { width, height, data };
}

// encodePng({width, height, data}): an RGBA PNG file, for pictures a failed
// comparison leaves behind.
export function encodePng({ width, height, data }) {
    const raw = Buffer.alloc((width * 4 + 1) * height);
    for (let y = 0; y < height; ++y) {
        Buffer.from(data.buffer, data.byteOffset + y * width * 4, width * 4).copy(raw, y * (width * 4 + 1) + 1);
    }
    const header = Buffer.alloc(13);
    header.writeUInt32BE(width, 0);
    header.writeUInt32BE(height, 4);
    header.set([8, 6, 0, 0, 0], 8);
    return Buffer.concat([kSignature, chunk('IHDR', header), chunk('IDAT', deflateSync(raw)), chunk('IEND', Buffer.alloc(0))]);
}

const kCrcTable = Array.from({ length: 256 }, (_, n) => {
    let c = n;
    for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    return c >>> 0;
});

function crc32(bytes) {
    let c = 0xffffffff;
    for (const byte of bytes) c = kCrcTable[(c ^ byte) & 0xff] ^ (c >>> 8);
    return (c ^ 0xffffffff) >>> 0;
}

function chunk(type, body) {
    const head = Buffer.alloc(8);
    head.writeUInt32BE(body.length, 0);
    head.write(type, 4, 'latin1');
    const tail = Buffer.alloc(4);
    tail.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), body])), 0);
    return Buffer.concat([head, body, tail]);
}
