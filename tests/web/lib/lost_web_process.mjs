// WebKit's web process, the one that runs the page, has ended under a test
// once in some thousands of runs on a loaded machine, with a trap in GLib:
// WebKit's own fatal error, which no script of the page can cause or catch.
// WebKit then ends the WebDriver session ("session deleted because of page
// crash or hang"), and the command that was waiting gets an empty answer
// ("Could not parse script result", or no message at all). Such a run
// proves nothing about the game either way: the test notes it here, and
// lib/run_test.mjs sets the run aside and runs the test once more.

let lost = null;

// noteLostWebProcess(detail): the test's browser lost its web process.
export function noteLostWebProcess(detail) {
    lost ??= detail;
}

// What was noted since the last take, or null.
export function takeLostWebProcess() {
    const detail = lost;
    lost = null;
    return detail;
}
