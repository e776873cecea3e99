// A button that shows the game on the whole screen, and back.

import { ownButton } from "./page_controls.js";

// `doc`: the page's document; `button`: the button, hidden where the browser
// cannot go full screen (as on phones that only show videos so);
// `landscape()`: whether to ask for a landscape screen in full screen (a
// phone, whose picture is wider than tall).
export function offerFullscreen(doc, button, landscape = () => false) {
    if (!doc.fullscreenEnabled) {
        button.hidden = true;
        return;
    }
    const label = () => {
        button.textContent = doc.fullscreenElement ? "Leave full screen" : "Full screen";
    };
    ownButton(button, () => {
        const change = doc.fullscreenElement
            ? doc.exitFullscreen()
            : Promise.resolve(doc.documentElement.requestFullscreen({ navigationUI: "hide" })).then(() => {
                  // Most browsers lock the orientation only in full screen,
                  // and many not at all: a refusal leaves it as it is.
                  const orientation = doc.defaultView?.screen?.orientation;
                  if (landscape() && typeof orientation?.lock === "function") {
                      return orientation.lock("landscape").catch(() => {});
                  }
                  return undefined;
              });
        // Refused (no gesture, or a policy): the page stays as it is.
        Promise.resolve(change).catch(() => {});
    });
    doc.addEventListener("fullscreenchange", label);
    label();
    button.hidden = false;
}
