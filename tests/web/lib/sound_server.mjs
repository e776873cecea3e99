// A private PulseAudio server with a null sink, as the desktop tests' silent
// output (tests/e2e/audio_sink.sh). Firefox runs its audio context only while
// it has a real output, and this one needs no sound card.
import { execFile } from 'node:child_process';
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { kServerStartMs, scratch, start, waitFor } from './helpers.mjs';

const run = promisify(execFile);
let address = '';

// startSoundServer(): the PULSE_SERVER value of a running server with its sink.
export async function startSoundServer() {
    const dir = join(scratch, 'pulse');
    mkdirSync(join(dir, 'home'), { recursive: true });
    mkdirSync(join(dir, 'run'), { recursive: true });
    const socket = join(dir, 'run', 'native');
    const environment = { ...process.env, HOME: join(dir, 'home'), XDG_RUNTIME_DIR: join(dir, 'run'),
                          PULSE_RUNTIME_PATH: join(dir, 'run') };
    delete environment.PULSE_SERVER;
    if (address) return address;
    const server = start('pulseaudio', ['--daemonize=no', '--exit-idle-time=-1', '-n', '--use-pid-file=no',
                                  '--system=no',
                                  `--load=module-native-protocol-unix auth-anonymous=1 socket=${socket}`,
                                  '--load=module-null-sink sink_name=zelmur rate=48000 channels=2',
                                  `--log-target=file:${join(dir, 'server.log')}`], { env: environment });
    const candidate = `unix:${socket}`;
    // Ready once its sink is there: a server can start with a module that failed.
    await waitFor('the PulseAudio server and its sink', async () => {
        if (server.exitCode !== null) throw new Error(`pulseaudio ended (status ${server.exitCode})`);
        try {
            const { stdout } = await run('pactl', ['list', 'short', 'sinks'],
                                         { env: { ...process.env, PULSE_SERVER: candidate } });
            return stdout.includes('zelmur');
        } catch {
            return false;
        }
    }, kServerStartMs, 100);
    address = candidate;
    return address;
}
