// Tells the game whether the player can see the page: a tab behind another,
// a minimised window, a page put away (pagehide) or frozen by the browser
// (the Page Lifecycle's freeze) cannot be seen; play pauses meanwhile.

export function followVisibility(doc, win, game) {
    const update = () => game.setVisible(doc.visibilityState !== "hidden");
    const away = () => game.setVisible(false);
    doc.addEventListener("visibilitychange", update);
    win.addEventListener("pagehide", away);
    win.addEventListener("pageshow", update);
    doc.addEventListener("freeze", away);
    // A page woken from its freeze may still be behind another tab.
    doc.addEventListener("resume", update);
    update();
}
