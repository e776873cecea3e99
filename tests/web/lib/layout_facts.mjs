// Whether anything of the page is cut off: the page scrolling, the line
// under the canvas wider than its box, or an element of it or the canvas
// reaching past the window.
export async function cutOff(page) {
    return page.evaluate(() => {
        const controls = document.getElementById('controls');
        const root = document.documentElement;
        const outside = [...document.querySelectorAll('#controls, #controls *, #game')]
            .filter((element) => !element.hidden && element.getClientRects().length > 0)
            .filter((element) => {
                const r = element.getBoundingClientRect();
                return r.left < -0.5 || r.top < -0.5 || r.right > innerWidth + 0.5 || r.bottom > innerHeight + 0.5;
            })
            .map((element) => element.id || element.tagName.toLowerCase());
        return {
            controlsCut: controls.scrollWidth > controls.clientWidth + 1,
            pageScrolls: root.scrollWidth > innerWidth + 1 || root.scrollHeight > innerHeight + 1,
            outside,
        };
    });
}

export const isCut = (facts) => facts.pageScrolls || facts.controlsCut || facts.outside.length > 0;

export const describeCut = (facts) =>
    `page scrolls: ${facts.pageScrolls}, controls cut: ${facts.controlsCut}, ` +
    `outside the window: ${facts.outside.join(', ') || 'nothing'}`;
