// Other players reading the board: each server asked for its board straight
// (not through nginx) every 200 ms, so that each holds a board it read less
// than a second ago, as a busy board's servers do; the page's next board
// read after its game is ranked then meets a board read before the game.
import http from 'node:http';

const kEveryMs = 200;

// readBoards(servers, from): reads from address `from` until stop(), which
// returns how many answers came.
export function readBoards(servers, from) {
    let answered = 0;
    let stopped = false;
    const agent = new http.Agent({ keepAlive: true, localAddress: from });
    const readOnce = (server) => new Promise((done) => {
        const request = http.get({ host: '127.0.0.1', port: server.port, path: '/api/board', agent }, (response) => {
            response.resume();
            response.once('end', () => {
                answered += 1;
                done();
            });
        });
        // Only a hang reaches this.
        request.setTimeout(10000, () => request.destroy());
        request.once('error', done);
    });
    const loops = servers.map(async (server) => {
        while (!stopped) {
            await Promise.all([readOnce(server), new Promise((wait) => setTimeout(wait, kEveryMs))]);
        }
    });
    return {
        stop: async () => {
            stopped = true;
            await Promise.all(loops);
            agent.destroy();
            return answered;
        },
    };
}
