// A long game at a late level in headless Chromium, with its sounds playing,
// and whether the page's memory stays flat: the JavaScript heap after a forced
// garbage collection, the WebAssembly memory and the DOM's event listeners,
// read through the DevTools protocol and from outside the game at a few
// points of the run.
//
// The late-level copy of the game (late_level_page.cpp) plays at level 40 and
// on with a player who never misses: shots keep firing and being caught, so
// both effects play the whole time, and no life is lost, so the game never
// falls back to its title. A key press first lets the page's sound start.
//   node page_memory.mjs --late-level-www FOLDER [--minutes N]
import { launchBrowser } from '../../tests/web/lib/browsers.mjs';
import { waitForState } from '../../tests/web/lib/game_page.mjs';
import { sleep } from '../../tests/web/lib/helpers.mjs';
import { serveFolder } from '../../tests/web/lib/static_server.mjs';
import { figure, note, runMeasurement } from './figures.mjs';

// Heap growth left after a garbage collection that still counts as flat.
const kHeapSlackBytes = 64 * 1024;
// The readings, as shares of the run; the first one after the music began.
const kReadingsAt = [0, 0.1, 0.2, 0.3, 0.5, 0.7, 1];

// Attached before the page's scripts: keeps the game's WebAssembly memory as
// the browser instantiates it, and counts the sounds started, the looping
// music apart, with the distinct effects heard.
function watchPage() {
    const watched = { memories: [], effects: 0, musicStarts: 0, effectSounds: new Set() };
    Object.defineProperty(window, '__benchWatch', { value: watched });
    const keep = (instance, imports) => {
        const candidates = [...Object.values(instance.exports), ...Object.values(imports?.env ?? {})];
        for (const value of candidates) if (value instanceof WebAssembly.Memory) watched.memories.push(value);
    };
    const instantiate = WebAssembly.instantiate;
    WebAssembly.instantiate = async function (source, imports) {
        const result = await instantiate.call(this, source, imports);
        keep(result instanceof WebAssembly.Instance ? result : result.instance, imports);
        return result;
    };
    const instantiateStreaming = WebAssembly.instantiateStreaming;
    if (instantiateStreaming) {
        WebAssembly.instantiateStreaming = async function (source, imports) {
            const result = await instantiateStreaming.call(this, source, imports);
            keep(result.instance, imports);
            return result;
        };
    }
    const start = AudioBufferSourceNode.prototype.start;
    AudioBufferSourceNode.prototype.start = function (...args) {
        if (this.loop) {
            watched.musicStarts += 1;
        } else {
            watched.effects += 1;
            if (watched.effectSounds.size < 8) watched.effectSounds.add(this.buffer);
        }
        return start.apply(this, args);
    };
}

async function reading(page, session) {
    await session.send('HeapProfiler.collectGarbage');
    const heap = await session.send('Runtime.getHeapUsage');
    const dom = await session.send('Memory.getDOMCounters');
    const seen = await page.evaluate(() => ({
        wasm: window.__benchWatch.memories.map((memory) => memory.buffer.byteLength),
        effects: window.__benchWatch.effects,
        musicStarts: window.__benchWatch.musicStarts,
        effectSounds: window.__benchWatch.effectSounds.size,
        state: document.body.dataset.state,
    }));
    return { heap: heap.usedSize, heapTotal: heap.totalSize, listeners: dom.jsEventListeners, nodes: dom.nodes, ...seen };
}

const kb = (bytes) => `${(bytes / 1024).toFixed(0)} KB`;

await runMeasurement({
    'late-level-www': { type: 'string' },
    minutes: { type: 'string', default: '10' },
}, async (values) => {
    const minutes = Number(values.minutes);
    if (!(minutes > 0)) throw new Error('--minutes takes a number of minutes above 0');
    const server = await serveFolder(values['late-level-www']);
    const chromium = await launchBrowser('chromium');
    try {
        const page = await chromium.browser.newPage();
        await page.evaluateOnNewDocument(watchPage);
        await page.goto(`${server.url}#late-level`);
        await waitForState(page, 'running');
        await page.keyboard.press('ArrowLeft');
        await sleep(5000);
        const session = await page.createCDPSession();
        const started = performance.now();
        const readings = [];
        for (const share of kReadingsAt) {
            await sleep(Math.max(0, started + share * minutes * 60000 - performance.now()));
            const now = await reading(page, session);
            now.minute = (performance.now() - started) / 60000;
            readings.push(now);
        }

        note('minute   JS heap (total)        WebAssembly   listeners  nodes  effects  state');
        for (const r of readings) {
            note(`${r.minute.toFixed(1).padStart(6)}   ${kb(r.heap).padStart(8)} (${kb(r.heapTotal).padStart(7)})   `
                + `${r.wasm.map(kb).join(' ').padStart(11)}   ${String(r.listeners).padStart(9)}  ${String(r.nodes).padStart(5)}`
                + `  ${String(r.effects).padStart(7)}  ${r.state}`);
        }
        const first = readings[0];
        const last = readings.at(-1);
        const played = last.state === 'running' && last.musicStarts === 1 && last.effectSounds === 2
            && readings.every((r, i) => i === 0 || r.effects > readings[i - 1].effects);
        figure(`${minutes} minutes at a late level: the game played on, both effects heard `
            + `(${last.effects} effects, music started ${last.musicStarts} time(s), state "${last.state}")`, played);
        figure(`JavaScript heap after GC: ${kb(first.heap)} at the start, ${kb(last.heap)} at the end `
            + `(goal: flat, within ${kb(kHeapSlackBytes)})`, last.heap - first.heap <= kHeapSlackBytes);
        figure(`WebAssembly memory: ${first.wasm.map(kb).join(' ')} at the start, ${last.wasm.map(kb).join(' ')} `
            + 'at the end (goal: flat)', first.wasm.length > 0 && first.wasm.join() === last.wasm.join());
        figure(`DOM event listeners: ${first.listeners} at the start, ${last.listeners} at the end (goal: flat)`,
            last.listeners <= first.listeners);
    } finally {
        await chromium.close();
        await server.close();
    }
});
