// A static file server on the loopback for the page's folder. A test can take
// one file away or replace its bytes, as a broken install would, without
// touching the folder itself. Every request the server answers is recorded.
// Like a usual web host, it tags each file with a digest of its bytes and
// answers "not modified" to a browser that already holds them.
import { createHash } from 'node:crypto';
import { createServer } from 'node:http';
import { writeFileSync } from 'node:fs';
import { readFile } from 'node:fs/promises';
import { extname, join, normalize, sep } from 'node:path';

const kTypes = {
    '.html': 'text/html; charset=utf-8',
    '.js': 'text/javascript; charset=utf-8',
    '.mjs': 'text/javascript; charset=utf-8',
    '.css': 'text/css; charset=utf-8',
    '.wasm': 'application/wasm',
    '.ogg': 'audio/ogg',
    '.png': 'image/png',
    '.svg': 'image/svg+xml',
    '.ico': 'image/x-icon',
    '.json': 'application/json',
    '.webmanifest': 'application/manifest+json',
};

// Scripts that every HTML page served runs first, before its own: a browser
// driven over classic WebDriver has no way to add one to a page itself
// (WebKit: lib/webkit_page.mjs). Each goes in as a classic <script src> at
// the top of <head>, a file of the page's own origin, as its
// Content-Security-Policy allows. Test scaffolding, so their requests are
// neither recorded nor counted.
const pageScripts = new Map();
let pageScriptsMade = 0;

// addPageScript(source): the file name under which `source` is served.
export function addPageScript(source) {
    for (const [name, bytes] of pageScripts) if (bytes.toString() === source) return name;
    const name = `__browser_test_${++pageScriptsMade}.js`;
    pageScripts.set(name, Buffer.from(source));
    return name;
}

export function removePageScript(name) {
    pageScripts.delete(name);
}

// writePageScripts(folder, html): for a page that another server serves
// from `folder` (the scores server, which serves the page and its API on one
// origin), the scripts as files there, and its index.html written again from
// `html`, the page's own, with their tags.
export function writePageScripts(folder, html) {
    for (const [name, bytes] of pageScripts) writeFileSync(join(folder, name), bytes);
    writeFileSync(join(folder, 'index.html'), withPageScripts(html));
}

function withPageScripts(html) {
    if (pageScripts.size === 0) return html;
    const tags = [...pageScripts.keys()].map((name) => `<script src="${name}"></script>`).join('');
    const text = html.toString();
    const head = /<head[^>]*>/i.exec(text);
    const at = head ? head.index + head[0].length : 0;
    return Buffer.from(text.slice(0, at) + tags + text.slice(at));
}

// serveFolder(root, {replaced, extra, base, port, slow}): `replaced` maps a
// file name to null (answered 404) or to the bytes served instead, `extra`
// adds files, `base` is the path the folder is served under ("/" unless
// told; anything outside it is answered 404), `port` the port (any free one
// unless told), and `slow` maps a file name to what its answer waits for:
// milliseconds, or a promise (the answer held until the test lets it go). Resolves to {url, port, requests, sent, close()}, with
// `requests` the names asked for, and those outside the base as "!" + path,
// and `sent` the bytes of each file answered in full, by name.
export function serveFolder(root, { replaced = {}, extra = {}, base = '/', port = 0, slow = {} } = {}) {
    const requests = [];
    const sent = {};
    const send = (request, response, name, headers, served) => {
        const bytes = extname(name) === '.html' ? withPageScripts(served) : served;
        const tag = `"${createHash('sha256').update(bytes).digest('base64url').slice(0, 22)}"`;
        if (request.headers['if-none-match'] === tag) {
            response.writeHead(304, { ETag: tag, 'Cache-Control': headers['Cache-Control'] });
            response.end();
            return;
        }
        sent[name] = (sent[name] ?? 0) + served.length;
        response.writeHead(200, { ...headers, ETag: tag });
        response.end(bytes);
    };
    const server = createServer(async (request, response) => {
        const path = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
        if (!path.startsWith(base)) {
            requests.push(`!${path}`);
            return answer(response, 404, 'outside the served folder');
        }
        const name = path === base ? 'index.html' : path.slice(base.length);
        if (pageScripts.has(name)) {
            response.writeHead(200, { 'Content-Type': kTypes['.js'], 'Cache-Control': 'no-cache' });
            response.end(pageScripts.get(name));
            return;
        }
        requests.push(name);
        if (typeof slow[name] === 'number') await new Promise((resolve) => setTimeout(resolve, slow[name]));
        else if (slow[name]) await slow[name];
        // Kept, but asked about again before each use.
        const headers = { 'Content-Type': kTypes[extname(name)] ?? 'application/octet-stream',
                          'Cache-Control': 'no-cache' };
        if (name in replaced || name in extra) {
            const bytes = name in replaced ? replaced[name] : extra[name];
            if (bytes === null) return answer(response, 404, 'not here');
            return send(request, response, name, headers, bytes);
        }
        const file = normalize(join(root, name));
        if (!file.startsWith(normalize(root) + sep)) return answer(response, 403, 'outside the folder');
        try {
            send(request, response, name, headers, await readFile(file));
        } catch {
            answer(response, 404, 'not found');
        }
    });
    return new Promise((resolve, reject) => {
        server.once('error', reject);
        server.listen(port, '127.0.0.1', () => {
            const { port: listening } = server.address();
            resolve({
                url: `http://127.0.0.1:${listening}${base}`,
                port: listening,
                requests,
                sent,
                close: () => new Promise((done) => {
                    server.close(() => done());
                    server.closeAllConnections();
                }),
            });
        });
    });
}

function answer(response, status, text) {
    response.writeHead(status, { 'Content-Type': 'text/plain' });
    response.end(text);
}
