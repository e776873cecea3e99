// Node's own clients of the front, trusting the test's authority alone and
// checking the certificate's name as a browser does, each from a loopback
// address of the test's choosing: over HTTP/2 or HTTP/1.1, and raw
// connections that send a head and hold back the body.
import http from 'node:http';
import http2 from 'node:http2';
import https from 'node:https';
import tls from 'node:tls';
import { waitFor } from '../../web/lib/helpers.mjs';

// The longest one answer of nginx's may take: only a hang reaches it.
const kAnswerMs = 30000;

function tlsOptions(front, authority, from) {
    return {
        host: '127.0.0.1', port: front.https, servername: front.name, ca: authority.authority,
        localAddress: from,
    };
}

function withDeadline(promise, what) {
    let timer;
    const deadline = new Promise((_, failed) => {
        timer = setTimeout(() => failed(new Error(`no answer to ${what} in ${kAnswerMs} ms`)), kAnswerMs);
    });
    return Promise.race([promise, deadline]).finally(() => clearTimeout(timer));
}

// overHttp2(front, authority, path, {method, headers, body, from}):
// { status, headers, body (Buffer), protocol } on a connection of its own.
export function overHttp2(front, authority, path, { method = 'GET', headers = {}, body, from = '127.0.0.2' } = {}) {
    const asked = new Promise((resolved, failed) => {
        const session = http2.connect(`https://${front.name}:${front.https}`, {
            createConnection: () => tls.connect({ ...tlsOptions(front, authority, from), ALPNProtocols: ['h2'] }),
        });
        session.once('error', failed);
        const stream = session.request({ ':method': method, ':path': path, ...headers });
        const chunks = [];
        let head = null;
        stream.on('response', (received) => { head = received; });
        stream.on('data', (chunk) => chunks.push(chunk));
        stream.once('error', failed);
        stream.once('end', () => {
            resolved({ status: head?.[':status'], headers: head ?? {}, body: Buffer.concat(chunks),
                       protocol: session.alpnProtocol });
            session.close();
        });
        stream.end(body);
    });
    return withDeadline(asked, `${method} ${path} over HTTP/2`);
}

// overHttp1(front, authority, path, options): the same over HTTP/1.1; a
// header given as an array goes as that many lines.
export function overHttp1(front, authority, path, { method = 'GET', headers = {}, body, from = '127.0.0.2' } = {}) {
    const asked = new Promise((resolved, failed) => {
        const request = https.request({
            ...tlsOptions(front, authority, from), path, method, headers, agent: false, ALPNProtocols: ['http/1.1'],
        }, (response) => {
            const chunks = [];
            response.on('data', (chunk) => chunks.push(chunk));
            response.once('end', () => resolved({
                status: response.statusCode, headers: response.headers, body: Buffer.concat(chunks),
                protocol: request.socket?.alpnProtocol ?? '',
            }));
        });
        request.once('error', failed);
        request.end(body);
    });
    return withDeadline(asked, `${method} ${path} over HTTP/1.1`);
}

// plainHttp(front, path): the answer of nginx's plain HTTP port, unfollowed.
export function plainHttp(front, path) {
    const asked = new Promise((resolved, failed) => {
        const request = http.request({ host: '127.0.0.1', port: front.http, path, headers: { Host: front.name },
                                       agent: false }, (response) => {
            response.resume();
            response.once('end', () => resolved({ status: response.statusCode, headers: response.headers }));
        });
        request.once('error', failed);
        request.end();
    });
    return withDeadline(asked, `GET ${path} over plain HTTP`);
}

// The status of a raw HTTP/1.1 answer once it is whole (its head and the
// body its Content-Length gives), or null.
function wholeAnswer(text) {
    const end = text.indexOf('\r\n\r\n');
    const status = /^HTTP\/1\.1 (\d{3}) /.exec(text);
    if (end < 0 || !status) return null;
    const length = /\r\ncontent-length: *(\d+)/i.exec(text.slice(0, end));
    if (length && text.length - end - 4 < Number(length[1])) return null;
    return Number(status[1]);
}

// heldBodies(front, authority, heads, from): `heads` raw HTTP/1.1 heads,
// each on a connection of its own, their bodies never sent. Returns
// { answered() (each whole answer so far: {status, text}),
// waitForAnswers(count), close() }.
export async function heldBodies(front, authority, heads, from) {
    const sockets = [];
    const answers = [];
    for (const head of heads) {
        const socket = tls.connect({ ...tlsOptions(front, authority, from), ALPNProtocols: ['http/1.1'] });
        let text = '';
        let counted = false;
        socket.setEncoding('latin1');
        socket.on('data', (chunk) => {
            text += chunk;
            const status = wholeAnswer(text);
            if (status !== null && !counted) {
                counted = true;
                answers.push({ status, text });
            }
        });
        socket.on('error', () => {});
        sockets.push(socket);
        await new Promise((connected, failed) => socket.once('secureConnect', connected).once('error', failed));
        socket.write(head);
    }
    return {
        answered: () => [...answers],
        waitForAnswers: (count) => waitFor(`${count} answers to the held requests`,
                                          () => answers.length >= count, kAnswerMs),
        close: () => sockets.forEach((socket) => socket.destroy()),
    };
}
