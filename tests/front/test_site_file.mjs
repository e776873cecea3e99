// The site file of packaging/nginx as this release's nginx reads it: filled
// in by make-site.sh, `nginx -t` takes it without a warning, with HTTP/2
// written in the form this nginx wants. No browser and no server: every
// Debian release runs it, where the browsers' test of the front runs on one.
//   node tests/front/test_site_file.mjs
import { chmodSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { check, finish, info } from '../web/lib/report.mjs';
import { makeAuthority } from './lib/authority.mjs';
import { checkedClean, writeFront } from './lib/front.mjs';

// nginx took `http2 on;` from 1.25.1 on, and warns on the listen lines' form there.
function wantsHttp2On(version) {
    const [major, minor, patch] = (version.match(/(\d+)\.(\d+)\.(\d+)/) ?? []).slice(1).map(Number);
    return major > 1 || (major === 1 && (minor > 25 || (minor === 25 && patch >= 1)));
}

async function main() {
    // nginx's workers run as nobody under root: a folder they may enter.
    const folder = mkdtempSync(join(process.getuid?.() === 0 ? '/tmp' : tmpdir(), 'zelmur-site-'));
    chmodSync(folder, 0o755);
    try {
        const www = join(folder, 'page');
        mkdirSync(www);
        writeFileSync(join(www, 'index.html'), '<!doctype html><title>Zelmur!</title>\n');
        const authority = await makeAuthority(folder, 'zelmur.test');
        const front = await writeFront({ folder, www, authority, scores: ['127.0.0.1:8081', '127.0.0.1:8082'] });
        check(`nginx -t takes the site file for ${front.version} without a warning: ` +
              `"${front.checked.replace(/\n/g, ' | ')}"`, checkedClean(front.checked));
        const site = readFileSync(join(folder, 'zelmur.conf'), 'utf8');
        const on = /^\s*http2 on;/m.test(site);
        const inListen = /^\s*listen[^;]*\bhttp2\b/m.test(site);
        check(`HTTP/2 in the form nginx ${front.version} wants (${on ? '"http2 on;"' : 'the listen lines'})`,
              wantsHttp2On(front.version) ? on && !inListen : inListen && !on);
        info(`the site file: ${site.split('\n').length} lines`);
    } finally {
        rmSync(folder, { recursive: true, force: true });
    }
}

await main().catch((error) => check(`the site file is written and checked: ${error.message}`, false));
process.exitCode = finish();
