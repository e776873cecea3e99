// The frame of every browser test file: reads the command line, launches the
// browser, runs the file's checks and ends with the closing line. A check
// that throws counts as one failure with its reason, and the run goes on to
// its end so that every helper process is stopped.
//
// Command line: --browser chromium|firefox|webkit --www FOLDER [--test-www FOLDER]
//               [--recorder PROGRAM] [--game PROGRAM] [--checker PROGRAM] [--scores PROGRAM]
// (the desktop's own programs: the display lists' recorder, the game and the
// replay checker zelmur-replay; and the scores server zelmur-scores)
import { parseArgs } from 'node:util';
import { existsSync } from 'node:fs';
import { resolve } from 'node:path';
import { takeLostWebProcess } from './lost_web_process.mjs';
import { fail, finish, info, reportFor, setAside } from './report.mjs';
import { stopHelpers } from './helpers.mjs';

export function testOptions() {
    const { values } = parseArgs({
        options: {
            browser: { type: 'string' },
            www: { type: 'string' },
            'test-www': { type: 'string' },
            recorder: { type: 'string' },
            game: { type: 'string' },
            checker: { type: 'string' },
            scores: { type: 'string' },
        },
    });
    if (!values.browser || !values.www) {
        console.error('usage: node TEST.mjs --browser chromium|firefox|webkit --www FOLDER [--test-www FOLDER] ' +
                      '[--recorder PROGRAM] [--game PROGRAM] [--checker PROGRAM] [--scores PROGRAM]');
        process.exit(2);
    }
    return {
        browser: values.browser,
        www: resolve(values.www),
        testWww: values['test-www'] ? resolve(values['test-www']) : '',
        recorder: values.recorder ? resolve(values.recorder) : '',
        game: values.game ? resolve(values.game) : '',
        checker: values.checker ? resolve(values.checker) : '',
        scores: values.scores ? resolve(values.scores) : '',
    };
}

// runTest(body): body(options) runs the checks; the process ends with the
// closing line's status.
export async function runTest(body) {
    const options = testOptions();
    reportFor(options.browser);
    const started = Date.now();
    for (let attempt = 1; ; ++attempt) {
        let stopped = null;
        try {
            if (!existsSync(resolve(options.www, 'index.html'))) {
                throw new Error(`no page to test: ${options.www}/index.html is missing (build it with scripts/web.sh --build-only)`);
            }
            await body(options);
        } catch (error) {
            stopped = error;
        }
        // A run that lost WebKit's web process is done once more; a second
        // loss fails.
        const lost = takeLostWebProcess();
        if (lost && attempt === 1) {
            const { passed, failed } = setAside();
            info(`WebKit's web process ended during the run (${lost}): its ${passed} passed and ${failed} failed ` +
                 'checks are set aside, and the test runs once more from the start');
            continue;
        }
        if (lost) fail(`WebKit's web process ended during the second run too (${lost})`);
        if (stopped) fail(`stopped early: ${stopped?.stack ?? stopped}`);
        break;
    }
    await stopHelpers();
    info(`${((Date.now() - started) / 1000).toFixed(1)} s in ${options.browser}`);
    process.exit(finish());
}
