// A thread of scores_load.mjs that reads the board: its share of the
// clients, each reading as fast as it is answered until the time is up,
// over a kept-alive connection or a new one for each read; it hands back
// every read's latency.
import http from 'node:http';
import { parentPort, workerData } from 'node:worker_threads';

const { port, clients, ms, keepAlive } = workerData;
const agent = new http.Agent({ keepAlive, maxSockets: clients });
const latencies = [];
let failures = 0;
const end = Date.now() + ms;
const once = () => new Promise((done) => {
    const began = process.hrtime.bigint();
    const req = http.get({ host: '127.0.0.1', port, path: '/api/board', agent }, (res) => {
        res.resume();
        res.on('end', () => {
            if (res.statusCode === 200) latencies.push(Number(process.hrtime.bigint() - began) / 1e6);
            else ++failures;
            done();
        });
    });
    req.on('error', () => { ++failures; done(); });
});
await Promise.all(Array.from({ length: clients }, async () => {
    while (Date.now() < end) await once();
}));
agent.destroy();
parentPort.postMessage({ latencies, failures });
