// Touch input that works in both browsers. Over WebDriver BiDi puppeteer
// gives each touch an altitude angle that Firefox rejects
// (NS_ERROR_ILLEGAL_VALUE in synthesizeTouchAtPoint), so for Firefox the
// same pointer actions go out without it, through the page's browsing
// context (puppeteer-core is pinned, so this inner path stays put).
// Chromium takes puppeteer's own touchscreen.

let fingers = 0;

function bidiFinger(page, x, y) {
    const context = page.mainFrame().browsingContext;
    const id = `test_finger_${++fingers}`;
    const send = (actions) => context.performActions([
        { type: 'pointer', id, parameters: { pointerType: 'touch' }, actions },
    ]);
    const at = (px, py) => ({ type: 'pointerMove', x: Math.round(px), y: Math.round(py) });
    return {
        start: () => send([at(x, y), { type: 'pointerDown', button: 0 }]),
        move: (px, py) => send([at(px, py)]),
        end: () => send([{ type: 'pointerUp', button: 0 }]),
    };
}

// touchStart(page, x, y): a finger put down; {move(x, y), end()}.
export async function touchStart(page, x, y) {
    if (page.browser().protocol === 'webDriverBiDi') {
        const finger = bidiFinger(page, x, y);
        await finger.start();
        return finger;
    }
    return page.touchscreen.touchStart(x, y);
}

export async function tap(page, x, y) {
    const finger = await touchStart(page, x, y);
    await finger.end();
}
