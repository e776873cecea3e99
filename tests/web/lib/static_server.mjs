// A static file server on the loopback for the page's folder. A test can take
// one file away or replace its bytes, as a broken install would, without
// touching the folder itself. Every request the server answers is recorded.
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
};

// serveFolder(root, {replaced, extra, base}): `replaced` maps a file name to
// null (answered 404) or to the bytes served instead, `extra` adds files, and
// `base` is the path the folder is served under ("/" unless told; anything
// outside it is answered 404). Resolves to {url, requests, sent, close()},
// with `requests` the names asked for, and those outside the base as "!" +
// path, and `sent` the bytes of each file answered, by name.
export function serveFolder(root, { replaced = {}, extra = {}, base = '/' } = {}) {
    const requests = [];
    const sent = {};
    const send = (response, name, headers, bytes) => {
        sent[name] = (sent[name] ?? 0) + bytes.length;
        response.writeHead(200, headers);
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
        const headers = { 'Content-Type': kTypes[extname(name)] ?? 'application/octet-stream',
                          'Cache-Control': 'no-store' };
        if (name in replaced || name in extra) {
            const bytes = name in replaced ? replaced[name] : extra[name];
            if (bytes === null) return answer(response, 404, 'not here');
            return send(response, name, headers, bytes);
        }
        const file = normalize(join(root, name));
        if (!file.startsWith(normalize(root) + sep)) return answer(response, 403, 'outside the folder');
        try {
            send(response, name, headers, await readFile(file));
        } catch {
            answer(response, 404, 'not found');
        }
    });
    return new Promise((resolve, reject) => {
        server.once('error', reject);
        server.listen(0, '127.0.0.1', () => {
            const { port } = server.address();
            resolve({
                url: `http://127.0.0.1:${port}${base}`,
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
