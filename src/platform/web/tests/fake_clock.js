// A clock the test sets and timers the test runs, in the shape the page's
// modules take them: `now()`, `setTimer(callback, ms)`, `clearTimer(id)`.
export function fakeClock() {
    let now = 0;
    let nextTimer = 1;
    const timers = new Map();
    return {
        timers,
        now: () => now,
        setTimer: (callback, ms) => {
            timers.set(nextTimer, { callback, at: now + ms });
            return nextTimer++;
        },
        clearTimer: (id) => timers.delete(id),
        set(ms) {
            now = ms;
        },
        // Runs the timers due by `ms` one at a time, earliest first, with the
        // clock at each one's time (a timer set by one that runs, due by
        // then, runs too); `between()` after each.
        runUntil(ms, between = () => {}) {
            const next = () =>
                [...timers].filter(([, timer]) => timer.at <= ms).sort((a, b) => a[1].at - b[1].at)[0];
            const step = () => {
                const due = next();
                if (!due) {
                    now = ms;
                    return undefined;
                }
                timers.delete(due[0]);
                now = due[1].at;
                due[1].callback();
                const after = between();
                return after instanceof Promise ? after.then(step) : step();
            };
            return step();
        },
    };
}
