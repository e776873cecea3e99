// A button that shows the game on the whole screen, and back.

// `doc`: the page's document; `button`: the button, hidden where the browser
// cannot go full screen (as on phones that only show videos so).
export function offerFullscreen(doc, button) {
    if (!doc.fullscreenEnabled) {
        button.hidden = true;
        return;
    }
    const label = () => {
        button.textContent = doc.fullscreenElement ? "Leave full screen" : "Full screen";
    };
    // The press is the button's own: it neither starts play nor steers.
    button.addEventListener("pointerdown", (event) => event.stopPropagation());
    button.addEventListener("click", () => {
        const change = doc.fullscreenElement
            ? doc.exitFullscreen()
            : doc.documentElement.requestFullscreen({ navigationUI: "hide" });
        // Refused (no gesture, or a policy): the page stays as it is.
        Promise.resolve(change).catch(() => {});
        // Space is the game's key: it must not press the button again.
        button.blur();
    });
    doc.addEventListener("fullscreenchange", label);
    label();
    button.hidden = false;
}
