// Requests to the server under test, each on a connection of its own, from
// a chosen local address (the loopback's 127.0.0.0/8 gives the test as many
// client addresses as it needs).
import http from 'node:http';
import net from 'node:net';

// The longest a single answer may take: far beyond anything the server is
// asked here, so that a hang fails the check instead of the whole test.
export const kAnswerMs = 60000;

// request(server, method, path, { body, headers, from, chunked }): { status,
// headers, text, json, ms } once the whole answer is in. `chunked` sends the
// body in chunks of 64 KiB without a Content-Length. An answer that comes
// before the whole body is sent is the answer, whatever becomes of the rest.
export function request(server, method, path, { body, headers = {}, from = '127.0.0.1', chunked = false } = {}) {
    const data = body === undefined ? undefined : typeof body === 'string' || body instanceof Uint8Array
        ? Buffer.from(body) : Buffer.from(JSON.stringify(body));
    const began = Date.now();
    let answered = false;
    return new Promise((resolve, reject) => {
        const req = http.request({
            host: '127.0.0.1',
            port: server.port,
            method,
            path,
            localAddress: from,
            agent: false,
            headers: {
                ...(data ? { 'Content-Type': 'application/json' } : {}),
                ...(data && !chunked ? { 'Content-Length': data.length } : {}),
                ...headers,
            },
        }, (res) => {
            answered = true;
            const chunks = [];
            res.on('data', (chunk) => chunks.push(chunk));
            res.on('end', () => {
                const text = Buffer.concat(chunks).toString('utf8');
                let json;
                try {
                    json = JSON.parse(text);
                } catch {
                    json = undefined;
                }
                resolve({ status: res.statusCode, headers: res.headers, text, json, ms: Date.now() - began });
            });
            res.on('error', reject);
        });
        req.setTimeout(kAnswerMs, () => req.destroy(new Error(`no answer to ${method} ${path} in ${kAnswerMs} ms`)));
        req.on('error', (error) => { if (!answered) reject(error); });
        if (data && chunked) {
            for (let at = 0; at < data.length; at += 65536) req.write(data.subarray(at, at + 65536));
        } else if (data) {
            req.write(data);
        }
        req.end();
    });
}

// rawExchange(server, chunks, { everyMs }): writes the chunks one after the
// other, `everyMs` apart, and reads whatever comes back until the server
// closes the connection: { text, closedAfterMs, sent } (the chunks written
// before the server closed).
export function rawExchange(server, chunks, { everyMs = 0, from = '127.0.0.1' } = {}) {
    return new Promise((resolve, reject) => {
        const socket = net.connect({ host: '127.0.0.1', port: server.port, localAddress: from });
        const received = [];
        let sent = 0;
        let timer = null;
        let began = 0;
        const sendNext = () => {
            if (sent >= chunks.length || socket.destroyed) return;
            socket.write(chunks[sent++]);
            timer = setTimeout(sendNext, everyMs);
        };
        socket.on('connect', () => {
            began = Date.now();
            sendNext();
        });
        socket.on('data', (chunk) => received.push(chunk));
        socket.on('error', () => {});  // a reset from the server ends it as a close does
        socket.on('close', () => {
            clearTimeout(timer);
            resolve({ text: Buffer.concat(received).toString('latin1'), closedAfterMs: Date.now() - began, sent });
        });
        socket.setTimeout(kAnswerMs * 5, () => reject(new Error('the server never closed the connection')));
    });
}
