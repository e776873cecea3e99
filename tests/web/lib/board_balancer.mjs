// A load balancer of the test's own, on a free port of the test's network,
// in front of two zelmur-scores on one database: board reads (GET
// /api/board) go to one server, everything else (the page's files, seeds,
// submissions, replays) to the other. Just before it passes a submission
// on, it reads the board of the board reads' server itself, as another
// player's page would: that server's board is then read from the database
// a moment before the game is ranked, and the board read that the page
// makes after its 201 finds that server's board without the game.
//
// Every exchange is recorded once its answer is on its way to the client:
// {method, path, server ('boards' or 'rest'), status, began and sending
// (Date.now() as the request came and as the answer's last bytes were
// written), json (the answer's body, where it is JSON), own (true for the
// balancer's own board reads)}.
import { Agent, createServer, request } from 'node:http';

// Headers of one hop, not passed on; and the client's Accept-Encoding, so
// that the servers' answers come as they are, for the balancer to read.
const kHopHeaders = new Set(['connection', 'keep-alive', 'transfer-encoding', 'upgrade', 'proxy-connection', 'te',
    'trailer', 'content-length', 'accept-encoding']);
// The longest a server may take to answer: only a hang takes this long.
const kAnswerMs = 60000;

const isBoardRead = (method, path) => method === 'GET' && path.split('?')[0] === '/api/board';
const isSubmission = (method, path) => method === 'POST' && /^\/api\/games\/[0-9a-f]{32}\/replay$/.test(path);

function passedHeaders(headers) {
    return Object.fromEntries(Object.entries(headers).filter(([name]) => !kHopHeaders.has(name.toLowerCase())));
}

function readAll(stream) {
    return new Promise((resolve, reject) => {
        const chunks = [];
        stream.on('data', (chunk) => chunks.push(chunk));
        stream.on('end', () => resolve(Buffer.concat(chunks)));
        stream.on('error', reject);
    });
}

// One request to `server` ({port}): {status, headers, body (a Buffer)}.
function ask(agent, server, method, path, headers, body) {
    return new Promise((resolve, reject) => {
        const out = request({ host: '127.0.0.1', port: server.port, method, path, agent,
                              headers: { ...passedHeaders(headers), 'Content-Length': body.length } }, (answer) => {
            readAll(answer).then((bytes) => resolve({ status: answer.statusCode, headers: answer.headers, body: bytes }),
                                 reject);
        });
        out.setTimeout(kAnswerMs, () => out.destroy(new Error(`no answer to ${method} ${path} in ${kAnswerMs} ms`)));
        out.on('error', reject);
        out.end(body);
    });
}

function jsonOf(answer) {
    if (!/^application\/json/.test(answer.headers['content-type'] ?? '')) return undefined;
    try {
        return JSON.parse(answer.body.toString('utf8'));
    } catch {
        return undefined;
    }
}

// startBalancer({boards, rest}): {url, exchanges, close()}, `boards` and
// `rest` the servers ({port}) that board reads and everything else go to.
export function startBalancer({ boards, rest }) {
    const agent = new Agent({ keepAlive: true });
    const exchanges = [];
    const boardsNow = async () => {
        const began = Date.now();
        const answer = await ask(agent, boards, 'GET', '/api/board?limit=10', {}, Buffer.alloc(0));
        exchanges.push({ method: 'GET', path: '/api/board', server: 'boards', status: answer.status, began,
                         sending: Date.now(), json: jsonOf(answer), own: true });
    };
    const server = createServer(async (incoming, outgoing) => {
        const began = Date.now();
        const { method, url } = incoming;
        try {
            const body = await readAll(incoming);
            const to = isBoardRead(method, url) ? 'boards' : 'rest';
            if (isSubmission(method, url)) await boardsNow();
            const answer = await ask(agent, to === 'boards' ? boards : rest, method, url, incoming.headers, body);
            outgoing.writeHead(answer.status, { ...passedHeaders(answer.headers), 'Content-Length': answer.body.length });
            const sending = Date.now();
            outgoing.end(answer.body);
            exchanges.push({ method, path: url.split('?')[0], server: to, status: answer.status, began, sending,
                             json: jsonOf(answer), own: false });
        } catch (error) {
            outgoing.writeHead(502, { 'Content-Type': 'text/plain' });
            outgoing.end(`the balancer reached no server: ${error.message}`);
            exchanges.push({ method, path: url.split('?')[0], server: 'none', status: 502, began, sending: Date.now(),
                             own: false });
        }
    });
    return new Promise((resolve, reject) => {
        server.once('error', reject);
        server.listen(0, '127.0.0.1', () => {
            resolve({
                url: `http://127.0.0.1:${server.address().port}/`,
                exchanges,
                close: () => new Promise((done) => {
                    agent.destroy();
                    server.closeAllConnections?.();
                    server.close(() => done());
                }),
            });
        });
    });
}
