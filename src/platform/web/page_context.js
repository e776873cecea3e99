// A lost WebGL context comes back: a phone reclaims the graphics memory of a
// page in the background, a graphics driver resets. Unless the page asks for
// it, the browser never gives the context back; meanwhile the game pauses,
// and if the context stays away the page says how to go on.

// How long the page waits for the context before it says so.
export const CONTEXT_WAIT_MS = 4000;

// `page.showContextLost(lost)` shows or takes away the page's message.
export function recoverLostContext(canvas, game, page, timers = globalThis, waitMs = CONTEXT_WAIT_MS) {
    let timer = null;
    const stopWaiting = () => {
        if (timer !== null) timers.clearTimeout(timer);
        timer = null;
    };
    canvas.addEventListener("webglcontextlost", (event) => {
        event.preventDefault();
        game.loseContext();
        stopWaiting();
        timer = timers.setTimeout(() => {
            timer = null;
            page.showContextLost(true);
        }, waitMs);
    });
    canvas.addEventListener("webglcontextrestored", () => {
        stopWaiting();
        page.showContextLost(!game.restoreContext());
    });
}
