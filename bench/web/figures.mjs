// What every measurement of the browser build shares: its command line, the
// median, and one line per figure with its goal and "met" or "MISSED".
// A run that cannot measure stops with status 1; a missed goal makes it end
// with status 2 once every figure is printed.
import { parseArgs } from 'node:util';
import { stopHelpers } from '../../tests/web/lib/helpers.mjs';

let missed = false;

export function median(values) {
    const sorted = [...values].sort((a, b) => a - b);
    const middle = Math.floor(sorted.length / 2);
    return sorted.length % 2 === 1 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

// figure(text, ok): prints the figure's line, ending in its verdict.
export function figure(text, ok) {
    if (!ok) missed = true;
    console.log(`${text}: ${ok ? 'met' : 'MISSED'}`);
}

export function note(text) {
    console.log(`  ${text}`);
}

// runMeasurement(options, body): body(values) with the command line's values
// (parseArgs options, every one a string); stops the browsers and their
// helpers however it ends.
export async function runMeasurement(options, body) {
    let status = 0;
    try {
        const { values } = parseArgs({ options });
        await body(values);
        if (missed) status = 2;
    } catch (error) {
        console.error(`the measurement stopped: ${error?.stack ?? error}`);
        status = 1;
    }
    await stopHelpers();
    process.exit(status);
}

// A whole number from the command line, at least `least`.
export function count(value, name, least = 1) {
    const number = Number(value);
    if (!Number.isInteger(number) || number < least) throw new Error(`--${name} takes a whole number >= ${least}`);
    return number;
}
