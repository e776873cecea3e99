// A small page's folder for the server to serve, with what it must never
// serve beside it: a file and a folder outside it reached by symbolic links
// from inside, a dotfile and a dot folder. Its main.js is as large as the
// page's built one, of the page's own script text, and its music.ogg a few
// kilobytes of bytes that do not compress.
import { mkdirSync, readdirSync, readFileSync, symlinkSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';

const kWebSources = fileURLToPath(new URL('../../../web/', import.meta.url));
// What no answer may hold: the text of every file the folder must not serve.
export const kSecret = 'not-for-the-page-0d5c41';

// The page's script text, repeated up to `bytes`.
function scriptText(bytes) {
    const sources = readdirSync(kWebSources).filter((name) => name.endsWith('.js')).sort()
        .map((name) => readFileSync(join(kWebSources, name), 'utf8')).join('\n');
    let text = '';
    while (text.length < bytes) text += sources;
    return text.slice(0, bytes);
}

// Bytes of a fixed generator, as an encoded sound's would look.
function noise(bytes) {
    const out = Buffer.alloc(bytes);
    let state = 0x2545f491;
    for (let i = 0; i < bytes; ++i) {
        state = (Math.imul(state, 1103515245) + 12345) >>> 0;
        out[i] = state >>> 24;
    }
    out.write('OggS', 0, 'latin1');
    return out;
}

// webFixture(dir): makes dir/www and dir/outside; { www, files: { name:
// Buffer } } with the bytes of the files served.
export function webFixture(dir) {
    const www = join(dir, 'www');
    const outside = join(dir, 'outside');
    mkdirSync(join(www, '.private'), { recursive: true });
    mkdirSync(outside, { recursive: true });
    const files = {
        'index.html': Buffer.from('<!doctype html><title>Zelmur!</title><script src="main.js"></script>\n'),
        'main.js': Buffer.from(scriptText(70 * 1024)),
        'music.ogg': noise(24 * 1024),
    };
    for (const [name, bytes] of Object.entries(files)) writeFileSync(join(www, name), bytes);
    writeFileSync(join(outside, 'secret.txt'), `${kSecret}\n`);
    writeFileSync(join(www, '.secret'), `${kSecret}\n`);
    writeFileSync(join(www, '.private', 'key.txt'), `${kSecret}\n`);
    symlinkSync(join(outside, 'secret.txt'), join(www, 'linked.txt'));
    symlinkSync(outside, join(www, 'linked'));
    return { www, files };
}
