// A certificate authority of the test's own, made with openssl in a folder
// of the test's: its certificate, and a server certificate it signed for a
// name and 127.0.0.1, with the chain (the server's, then the authority's)
// that nginx sends.
import { execFile } from 'node:child_process';
import { createHash, X509Certificate } from 'node:crypto';
import { chmodSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { promisify } from 'node:util';

const run = promisify(execFile);

async function openssl(args, folder) {
    try {
        await run('openssl', args, { cwd: folder });
    } catch (error) {
        throw new Error(`openssl ${args[0]} failed: ${error.stderr || error.message}`);
    }
}

// A key of P-256: quick to make, and what TLS 1.3 offers first.
const kKey = ['-newkey', 'ec', '-pkeyopt', 'ec_paramgen_curve:prime256v1', '-nodes'];

// makeAuthority(folder, name): { name, authority (its PEM), chain (file),
// key (file), spki }, where `spki` is the base64 SHA-256 of the
// authority's public key, as Chromium's --ignore-certificate-errors-spki-list
// names a key to trust.
export async function makeAuthority(folder, name) {
    await openssl(['req', '-x509', ...kKey, '-keyout', 'authority.key', '-out', 'authority.pem', '-days', '2',
        '-subj', '/CN=Zelmur test authority', '-addext', 'basicConstraints=critical,CA:TRUE',
        '-addext', 'keyUsage=critical,keyCertSign,cRLSign'], folder);
    await openssl(['req', ...kKey, '-keyout', 'server.key', '-out', 'server.csr', '-subj', `/CN=${name}`], folder);
    writeFileSync(join(folder, 'server.ext'), [
        `subjectAltName = DNS:${name}, IP:127.0.0.1`,
        'basicConstraints = critical, CA:FALSE',
        'keyUsage = critical, digitalSignature',
        'extendedKeyUsage = serverAuth',
        '',
    ].join('\n'));
    await openssl(['x509', '-req', '-in', 'server.csr', '-CA', 'authority.pem', '-CAkey', 'authority.key',
        '-set_serial', '1', '-days', '2', '-extfile', 'server.ext', '-out', 'server.pem'], folder);
    // The keys are nginx's master process's alone, which reads them as it starts.
    for (const key of ['authority.key', 'server.key']) chmodSync(join(folder, key), 0o600);
    const authority = readFileSync(join(folder, 'authority.pem'), 'utf8');
    const chain = join(folder, 'chain.pem');
    writeFileSync(chain, readFileSync(join(folder, 'server.pem'), 'utf8') + authority);
    const publicKey = new X509Certificate(authority).publicKey.export({ type: 'spki', format: 'der' });
    return {
        name,
        authority,
        chain,
        key: join(folder, 'server.key'),
        spki: createHash('sha256').update(publicKey).digest('base64'),
    };
}
