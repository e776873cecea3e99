// The steps of the page's drawing buffer: every change of the game canvas's
// size in pixels from now on, with the page's time and its timer callbacks
// (its frames, lib/page_probes.mjs) at that moment.
export async function recordBufferSteps(page) {
    await page.evaluate(() => {
        const canvas = document.getElementById('game');
        window.__bufferSteps = [];
        new MutationObserver(() => window.__bufferSteps.push({
            size: `${canvas.width}x${canvas.height}`,
            at: performance.now(),
            frame: window.__browserTestProbe?.callbacks.timeout ?? 0,
        })).observe(canvas, { attributes: true, attributeFilter: ['width', 'height'] });
    });
}

// [{size: "WxH", at, frame}] so far.
export const bufferSteps = (page) => page.evaluate(() => window.__bufferSteps);
