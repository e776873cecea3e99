// nginx in front of the test's servers: the site file that a host installs
// (packaging/nginx/make-site.sh fills it in), inside a main configuration
// of the test's own with the http settings of Debian's nginx.conf, run as a
// process of the test's with everything it writes in the test's folder.
import { execFile, execFileSync } from 'node:child_process';
import { cpSync, existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:net';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';
import { kServerStartMs, start, stop, waitFor } from '../../web/lib/helpers.mjs';

const run = promisify(execFile);
const kMakeSite = resolve(dirname(fileURLToPath(import.meta.url)), '../../../packaging/nginx/make-site.sh');

// The address that nginx's connections to the servers come from: not the
// clients' (127.0.0.1 and the test's others), so that a server that logs a
// client's address has it from X-Forwarded-For, not from its peer.
export const kUpstreamFrom = '127.0.0.9';

export function nginxProgram() {
    const found = [process.env.ZELMUR_NGINX, '/usr/sbin/nginx'].find((path) => path && existsSync(path));
    if (!found) throw new Error('nginx is not installed (scripts/install-deps.sh tests installs it)');
    return found;
}

export async function nginxVersion(program) {
    const { stderr } = await run(program, ['-v']);
    return stderr.trim().replace(/^nginx version: /, '');
}

async function freePort() {
    const server = createServer();
    await new Promise((done, failed) => server.once('error', failed).listen(0, '127.0.0.1', done));
    const { port } = server.address();
    await new Promise((done) => server.close(done));
    return port;
}

// This network has IPv6 on its loopback: the site's [::] lines can listen.
function hasIpv6() {
    try {
        return readFileSync('/proc/net/if_inet6', 'utf8').split('\n').some((line) => / lo$/.test(line));
    } catch {
        return false;
    }
}

function mainConfiguration(folder) {
    // As root, the master process makes the workers nobody: they read the
    // page and write nginx's temporary files in this folder, which is theirs
    // to enter (its keys are not theirs to read).
    const user = process.getuid?.() === 0
        ? `user nobody ${execFileSync('id', ['-gn', 'nobody'], { encoding: 'utf8' }).trim()};\n` : '';
    const temporary = ['client_body', 'proxy', 'fastcgi', 'uwsgi', 'scgi']
        .map((kind) => `    ${kind}_temp_path ${folder}/temporary/${kind};`).join('\n');
    const types = existsSync('/etc/nginx/mime.types') ? '    include /etc/nginx/mime.types;\n' : '';
    return `${user}daemon off;
master_process on;
worker_processes 1;
pid ${folder}/nginx.pid;
error_log ${folder}/error.log;
events {
    worker_connections 512;
}
http {
    # As Debian's nginx.conf has them, around the site file.
    sendfile on;
    tcp_nopush on;
    types_hash_max_size 2048;
${types}    default_type application/octet-stream;
    ssl_protocols TLSv1 TLSv1.1 TLSv1.2 TLSv1.3;
    ssl_prefer_server_ciphers on;
    gzip on;
    access_log ${folder}/access.log;
${temporary}
    proxy_bind ${kUpstreamFrom};
    include ${folder}/zelmur.conf;
}
`;
}

// writeFront({folder, www, authority, scores}): the site file for a copy of
// the page's folder `www` passing the API to `scores` (HOST:PORT each), with
// the authority's certificate for its name, inside the test's main
// configuration, as `nginx -t` takes it. Returns { program, options, name,
// https, http (ports), version, checked (what `nginx -t` said), page }.
export async function writeFront({ folder, www, authority, scores }) {
    const program = nginxProgram();
    const version = await nginxVersion(program);
    const page = join(folder, 'www');
    cpSync(www, page, { recursive: true });
    mkdirSync(join(folder, 'temporary'));
    const https = await freePort();
    const http = await freePort();
    const site = ['--name', authority.name, '--certificate', authority.chain, '--key', authority.key,
        '--page', page, '--https-port', String(https), '--http-port', String(http), '--nginx', program,
        ...scores.flatMap((address) => ['--scores', address]), ...(hasIpv6() ? [] : ['--no-ipv6'])];
    const { stdout } = await run('bash', [kMakeSite, ...site]);
    writeFileSync(join(folder, 'zelmur.conf'), stdout);
    const configuration = join(folder, 'nginx.conf');
    writeFileSync(configuration, mainConfiguration(folder));
    const options = ['-p', `${folder}/`, '-c', configuration];

    const tested = await run(program, ['-t', ...options]).catch((error) => error);
    const checked = (tested.stderr ?? '').trim();
    if (tested instanceof Error) throw new Error(`nginx -t refused the configuration: ${checked}`);
    return { program, options, name: authority.name, https, http, version, checked, page };
}

// Whether nginx's check of the configuration said nothing but that it is good.
export function checkedClean(checked) {
    return /test is successful/.test(checked) && !/\[(warn|emerg|alert|crit|error)\]/.test(checked);
}

// startFront({folder, www, authority, scores}): nginx run on what writeFront
// wrote. Returns writeFront's answer with errors() (its error log) and
// stop(). `folder` must be one that nginx's workers may enter.
export async function startFront(settings) {
    const front = await writeFront(settings);
    const { program, options, http } = front;
    const { folder } = settings;
    const child = start(program, options);
    let said = '';
    child.stderr.setEncoding('utf8');
    child.stderr.on('data', (chunk) => { said += chunk; });
    const errorLog = join(folder, 'error.log');
    const errors = () => (existsSync(errorLog) ? readFileSync(errorLog, 'utf8') : '');
    // Listening once the master has bound its ports and a worker answers.
    await waitFor('nginx to answer', async () => {
        if (child.exitCode !== null) throw new Error(`nginx ended (${child.exitCode}): ${said}${errors()}`);
        return portAnswers(http);
    }, kServerStartMs, 50);
    return { ...front, errors, stop: () => stop(child) };
}

// Whether plain HTTP on `port` answers at all (nginx's redirect).
async function portAnswers(port) {
    try {
        const answer = await fetch(`http://127.0.0.1:${port}/`, { redirect: 'manual' });
        await answer.arrayBuffer();
        return true;
    } catch {
        return false;
    }
}
