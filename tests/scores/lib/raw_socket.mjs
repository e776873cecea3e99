// Requests written by hand on a socket of their own, for what no HTTP
// client would send: odd framing, pipelined requests, heads that never end.
// What comes back is read as a sequence of HTTP/1.1 answers.
import net from 'node:net';

// The longest a connection is watched for answers or for its end: only a
// server that hangs takes it.
export const kWatchMs = 15000;

// The first full answer in `bytes` from `at`: { answer, next } or null
// where it is not all there yet. An answer without a length runs to the
// connection's end, so it is whole only once `closed`.
function answerAt(bytes, at, closed) {
    const headEnd = bytes.indexOf('\r\n\r\n', at, 'latin1');
    if (headEnd < 0) return null;
    const [statusLine, ...lines] = bytes.subarray(at, headEnd).toString('latin1').split('\r\n');
    const headers = {};
    for (const line of lines) {
        const colon = line.indexOf(':');
        const name = line.slice(0, colon).trim().toLowerCase();
        const value = line.slice(colon + 1).trim();
        headers[name] = name in headers ? `${headers[name]}, ${value}` : value;
    }
    const status = Number(/^HTTP\/1\.[01] (\d{3})/.exec(statusLine)?.[1] ?? NaN);
    let bodyAt = headEnd + 4;
    let body;
    if (/chunked/i.test(headers['transfer-encoding'] ?? '')) {
        const parts = [];
        for (;;) {
            const lineEnd = bytes.indexOf('\r\n', bodyAt, 'latin1');
            if (lineEnd < 0) return null;
            const size = parseInt(bytes.subarray(bodyAt, lineEnd).toString('latin1'), 16);
            if (size === 0) {
                const trailerEnd = bytes.indexOf('\r\n\r\n', lineEnd, 'latin1');
                if (trailerEnd < 0) return null;
                bodyAt = trailerEnd + 4;
                break;
            }
            if (bytes.length < lineEnd + 2 + size + 2) return null;
            parts.push(bytes.subarray(lineEnd + 2, lineEnd + 2 + size));
            bodyAt = lineEnd + 2 + size + 2;
        }
        body = Buffer.concat(parts);
    } else if (headers['content-length'] !== undefined || status === 204 || status === 304) {
        const length = Number(headers['content-length'] ?? 0);
        if (bytes.length < bodyAt + length) return null;
        body = bytes.subarray(bodyAt, bodyAt + length);
        bodyAt += length;
    } else {
        if (!closed) return null;
        body = bytes.subarray(bodyAt);
        bodyAt = bytes.length;
    }
    return { answer: { status, statusLine, headers, body, text: body.toString('utf8') }, next: bodyAt };
}

// parseAnswers(bytes, closed): the whole answers in `bytes`, in order.
export function parseAnswers(bytes, closed = false) {
    const answers = [];
    let at = 0;
    for (;;) {
        const found = at < bytes.length ? answerAt(bytes, at, closed) : null;
        if (!found) break;
        answers.push(found.answer);
        at = found.next;
    }
    return answers;
}

// exchange(server, chunks, { from, everyMs, answers, ms }): writes the
// chunks (strings are sent as latin1 bytes), `everyMs` apart, and reads
// until the server closes the connection, or until `answers` whole answers
// are in, or `ms` has passed: { answers, closed (by the server), ms (from
// the connection to its end or to the last answer), sent (chunks written),
// bytes }.
export function exchange(server, chunks, { from = '127.0.0.1', everyMs = 0, answers: enough = Infinity, ms = kWatchMs } = {}) {
    return new Promise((resolve) => {
        const socket = net.connect({ host: '127.0.0.1', port: server.port, localAddress: from });
        const received = [];
        let sent = 0;
        let began = Date.now();
        let timer = null;
        let done = false;
        const finish = (closed) => {
            if (done) return;
            done = true;
            clearTimeout(timer);
            clearTimeout(deadline);
            const bytes = Buffer.concat(received);
            socket.destroy();
            resolve({ answers: parseAnswers(bytes, closed), closed, ms: Date.now() - began, sent, bytes });
        };
        const deadline = setTimeout(() => finish(false), ms);
        const sendNext = () => {
            if (done || sent >= chunks.length || socket.destroyed) return;
            const chunk = chunks[sent++];
            socket.write(typeof chunk === 'string' ? Buffer.from(chunk, 'latin1') : chunk);
            if (everyMs > 0) timer = setTimeout(sendNext, everyMs);
            else sendNext();
        };
        socket.on('connect', () => {
            began = Date.now();
            sendNext();
        });
        socket.on('data', (chunk) => {
            received.push(chunk);
            if (enough !== Infinity && parseAnswers(Buffer.concat(received)).length >= enough) finish(false);
        });
        socket.on('error', () => {});  // a reset ends it as a close does
        socket.on('close', () => finish(true));
    });
}

// flood(server, head, { filler, total, from }): writes `head`, then
// `filler` over and over as fast as the server takes it, until `total`
// bytes are written or the server answers or closes; then waits for its
// close. { sent (bytes the socket took), whole (all were sent), answers,
// closed, ms }.
export function flood(server, head, { filler, total, from = '127.0.0.1', ms = kWatchMs * 2 }) {
    return new Promise((resolve) => {
        const socket = net.connect({ host: '127.0.0.1', port: server.port, localAddress: from });
        const fill = typeof filler === 'string' ? Buffer.from(filler, 'latin1') : filler;
        const received = [];
        let sent = 0;
        let stopped = false;
        let done = false;
        const began = Date.now();
        const finish = (closed) => {
            if (done) return;
            done = true;
            clearTimeout(deadline);
            socket.destroy();
            resolve({ sent, whole: sent >= total, answers: parseAnswers(Buffer.concat(received), closed), closed,
                      ms: Date.now() - began });
        };
        const deadline = setTimeout(() => finish(false), ms);
        const pump = () => {
            while (!stopped && !socket.destroyed && sent < total) {
                const piece = sent === 0 ? Buffer.from(head, 'latin1') : fill.subarray(0, Math.min(fill.length, total - sent));
                sent += piece.length;
                if (!socket.write(piece)) return;  // on again at 'drain'
            }
        };
        socket.on('connect', pump);
        socket.on('drain', pump);
        socket.on('data', (chunk) => {
            received.push(chunk);
            stopped = true;
        });
        socket.on('error', () => { stopped = true; });
        socket.on('close', () => finish(true));
    });
}
