// Sharing the best game: its link goes to the clipboard where the browser
// lets the page write there, and otherwise stands selected in a read-only
// field for the player to copy.

// Resolves to "copied" or "shown". `clipboard`: navigator.clipboard, or
// undefined where the page may not use one (an address that is not https);
// `field`: the read-only text field; `say(text)`: tells the player which.
export async function shareLink(link, { clipboard, field, say }) {
    try {
        if (typeof clipboard?.writeText !== "function") throw new Error("no clipboard");
        await clipboard.writeText(link);
    } catch {
        field.value = link;
        field.hidden = false;
        field.focus();
        field.select();
        say("The browser would not copy the link to your best game: it is selected below, to copy.");
        return "shown";
    }
    field.hidden = true;
    say("The link to your best game is copied: paste it to share the game.");
    return "copied";
}

// The field is the player's to select and copy from: its presses, keys and
// menu reach neither the game nor the page's own handling of them.
export function ownField(field) {
    for (const type of ["pointerdown", "keydown", "contextmenu", "wheel"]) {
        field.addEventListener(type, (event) => event.stopPropagation());
    }
}
