// The tests' output: one PASS or FAIL line per check, with what was measured,
// and the closing "N passed, N failed" line that CTest's log and CI read.

let passed = 0;
let failed = 0;
let prefix = '';

// Every line names the browser, since one log holds the runs of both.
export function reportFor(browserName) {
    prefix = `${browserName}: `;
}

export function pass(message) {
    passed += 1;
    console.log(`PASS: ${prefix}${message}`);
}

export function fail(message) {
    failed += 1;
    console.log(`FAIL: ${prefix}${message}`);
}

export function check(message, ok) {
    if (ok) pass(message);
    else fail(message);
    return ok;
}

export function info(message) {
    console.log(`  ${message}`);
}

// setAside(): the counts so far, {passed, failed}, which then start again
// from none: a run that is to be done again.
export function setAside() {
    const counts = { passed, failed };
    passed = 0;
    failed = 0;
    return counts;
}

// Prints the closing line; the exit status is 0 only when something passed
// and nothing failed.
export function finish() {
    console.log(`${passed} passed, ${failed} failed`);
    return failed === 0 && passed > 0 ? 0 : 1;
}
