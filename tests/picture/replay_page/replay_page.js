// Draws the display lists of the file named by ?frames=NAME with the web
// platform's renderer, one frame per animation frame, and says when it is
// done: document.body.dataset.state becomes "done", or "failed" with the
// reason in #message.
//
// With ?scale=N the canvas's drawing buffer is N times the picture across
// and down, as on a screen of N pixels to the page's one; the last frame is
// then also kept as a PNG address in window.lastFrame, read from the drawing
// buffer itself before the browser shows (and may scale) it.
import createReplay from "./replay.js";

const message = document.getElementById("message");

function show(state, text) {
    document.body.dataset.state = state;
    message.textContent = text;
}

async function replay() {
    const query = new URLSearchParams(location.search);
    const name = query.get("frames");
    if (!name) throw new Error("no ?frames=FILE in the address");
    const scale = Number(query.get("scale") ?? 1);
    if (!Number.isInteger(scale) || scale < 1) throw new Error(`?scale=${query.get("scale")}: not a whole scale`);
    const canvas = document.getElementById("game");
    canvas.width *= scale;
    canvas.height *= scale;
    const response = await fetch(name);
    if (!response.ok) throw new Error(`${name}: ${response.status}`);
    const bytes = new Uint8Array(await response.arrayBuffer());
    const module = await createReplay();
    const at = module._malloc(bytes.length);
    module.HEAPU8.set(bytes, at);
    const frames = module._replay_load(at, bytes.length);
    module._free(at);
    if (frames < 0) throw new Error(module.UTF8ToString(module._replay_error()));
    await new Promise((resolve) => {
        const step = () => {
            if (module._replay_present_next() > 0) {
                requestAnimationFrame(step);
                return;
            }
            // Within the task that drew it, the buffer still holds the frame.
            window.lastFrame = canvas.toDataURL("image/png");
            resolve();
        };
        requestAnimationFrame(step);
    });
    show("done", `${frames} frames drawn`);
}

replay().catch((error) => show("failed", String(error?.message ?? error)));
