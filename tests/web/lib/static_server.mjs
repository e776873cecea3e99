// A static file server on the loopback for the page's folder. A test can take
// one file away or replace its bytes, as a broken install would, without
// touching the folder itself. Every request the server answers is recorded.
// Like a usual web host, it tags each file with a digest of its bytes and
// answers "not modified" to a browser that already holds them.
import { createHash } from 'node:crypto';
import { createServer } from 'node:http';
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

// serveFolder(root, {replaced, extra, base, port, slow}): `replaced` maps a
// file name to null (answered 404) or to the bytes served instead, `extra`
// adds files, `base` is the path the folder is served under ("/" unless
// told; anything outside it is answered 404), `port` the port (any free one
// unless told), and `slow` maps a file name to the milliseconds its answer
// waits. Resolves to {url, port, requests, sent, close()}, with
// `requests` the names asked for, and those outside the base as "!" + path,
// and `sent` the bytes of each file answered in full, by name.
export function serveFolder(root, { replaced = {}, extra = {}, base = '/', port = 0, slow = {} } = {}) {
    const requests = [];
    const sent = {};
    const send = (request, response, name, headers, bytes) => {
        const tag = `"${createHash('sha256').update(bytes).digest('base64url').slice(0, 22)}"`;
        if (request.headers['if-none-match'] === tag) {
            response.writeHead(304, { ETag: tag, 'Cache-Control': headers['Cache-Control'] });
            response.end();
            return;
        }
        sent[name] = (sent[name] ?? 0) + bytes.length;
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
        requests.push(name);
        if (slow[name]) await new Promise((resolve) => setTimeout(resolve, slow[name]));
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
