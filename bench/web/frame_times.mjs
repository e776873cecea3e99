// The rules and the picture of one frame as WebAssembly in headless Chromium
// (scene_frames.html), beside the same code compiled natively and timed by
// Google Benchmark, whose JSON report this reads.
//   node frame_times.mjs --bench-www FOLDER --native-json FILE --level=-Os [--for-comparison]
// The goal holds at the level the web build ships with; at another level
// (--for-comparison) the figures are told without a verdict.
import { readFileSync } from 'node:fs';
import { launchBrowser } from '../../tests/web/lib/browsers.mjs';
import { waitForState } from '../../tests/web/lib/game_page.mjs';
import { serveFolder } from '../../tests/web/lib/static_server.mjs';
import { count, figure, median, note, runMeasurement } from './figures.mjs';

const kGoalRatio = 1.5;
// Scene numbers as play_scene_frames takes them, and the native benchmark of each.
const kScenes = [
    { name: 'title frame', number: 0, native: 'BM_UpdateAndComposeTitle' },
    { name: 'worst frame', number: 1, native: 'BM_UpdateAndCompose' },
];
// Enough frames a repetition that the browser's clock, coarsened to 0.1 ms,
// adds well under 1 %.
const kFramesPerRepetition = 400;
// Until the browser has compiled the hot code with its optimising tier.
const kWarmUpMs = 3000;

// The median real time of each benchmark in the report, in microseconds.
function nativeMedians(file) {
    const toMicro = { ns: 1e-3, us: 1, ms: 1e3, s: 1e6 };
    const medians = {};
    for (const entry of JSON.parse(readFileSync(file, 'utf8')).benchmarks) {
        if (entry.error_occurred) throw new Error(`${entry.run_name}: ${entry.error_message}`);
        if (entry.aggregate_name === 'median') medians[entry.run_name] = entry.real_time * toMicro[entry.time_unit];
    }
    return medians;
}

await runMeasurement({
    'bench-www': { type: 'string' },
    'native-json': { type: 'string' },
    level: { type: 'string', default: '-Os' },
    repetitions: { type: 'string', default: '21' },
    'for-comparison': { type: 'boolean', default: false },
}, async (values) => {
    const repetitions = count(values.repetitions, 'repetitions');
    const native = nativeMedians(values['native-json']);
    const server = await serveFolder(values['bench-www']);
    const chromium = await launchBrowser('chromium');
    try {
        const page = await chromium.browser.newPage();
        await page.goto(`${server.url}scene_frames.html`);
        await waitForState(page, 'ready');
        for (const scene of kScenes) {
            await page.evaluate(async (number, frames, warmUpMs) => {
                const end = performance.now() + warmUpMs;
                while (performance.now() < end) {
                    window.timeSceneFrames(number, frames, 1);
                    await new Promise((resolve) => setTimeout(resolve, 0));
                }
            }, scene.number, kFramesPerRepetition, kWarmUpMs);
            const times = await page.evaluate((number, frames, times) => window.timeSceneFrames(number, frames, times),
                scene.number, kFramesPerRepetition, repetitions);
            const wasm = median(times);
            const nativeTime = native[scene.native];
            if (nativeTime === undefined) throw new Error(`the native report has no median of ${scene.native}`);
            const ratio = wasm / nativeTime;
            const text = `${scene.name}, rules + picture (${values.level} both): WebAssembly ${wasm.toFixed(1)} us, `
                + `native ${nativeTime.toFixed(1)} us, ${ratio.toFixed(2)}x`;
            if (values['for-comparison']) console.log(`${text} (for comparison)`);
            else figure(`${text} (goal <= ${kGoalRatio}x)`, ratio <= kGoalRatio);
            note(`WebAssembly: median of ${repetitions} repetitions of ${kFramesPerRepetition} frames, `
                + `${Math.min(...times).toFixed(1)} to ${Math.max(...times).toFixed(1)} us`);
        }
    } finally {
        await chromium.close();
        await server.close();
    }
});
