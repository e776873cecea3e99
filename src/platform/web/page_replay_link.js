// A replay in a link to the page: "#replay=" and the replay's bytes in
// base64url without padding. The fragment never reaches a server, so the
// link works from any static host, and from a page kept offline.

const kReplayPrefix = "#replay=";
const kChunk = 0x8000;

// The bytes as base64url text, unpadded.
export function base64urlOf(bytes) {
    let binary = "";
    for (let at = 0; at < bytes.length; at += kChunk) {
        binary += String.fromCharCode.apply(null, bytes.subarray(at, at + kChunk));
    }
    return btoa(binary).replace(/\+/g, "-").replace(/\//g, "_").replace(/=+$/, "");
}

// The longest base64url text of `mostBytes` bytes.
export function longestText(mostBytes) {
    return Math.ceil((mostBytes * 4) / 3);
}

// The bytes of base64url text as {bytes}, or {error} saying why there are
// none. Text longer than `mostBytes` could make is refused unread.
export function bytesOfBase64url(text, mostBytes) {
    if (typeof text !== "string") return { error: "there is no replay" };
    if (text.length > longestText(mostBytes)) return { error: "the replay is longer than any game" };
    if (!/^[A-Za-z0-9_-]*$/.test(text) || text.length % 4 === 1) {
        return { error: "the replay is not written in base64url" };
    }
    const binary = atob(text.replace(/-/g, "+").replace(/_/g, "/"));
    const bytes = new Uint8Array(binary.length);
    for (let at = 0; at < binary.length; ++at) bytes[at] = binary.charCodeAt(at);
    return { bytes };
}

// The replay's text in the page's address, or null where it holds none.
export function replayInAddress(location) {
    const hash = location.hash ?? "";
    return hash.startsWith(kReplayPrefix) ? hash.slice(kReplayPrefix.length) : null;
}

// A link to this page that plays the replay of `text`.
export function linkToReplay(location, text) {
    return `${location.origin}${location.pathname}${location.search}${kReplayPrefix}${text}`;
}

// The address without its replay, so that a reload plays no replay again.
export function forgetReplayInAddress(location, history) {
    if (replayInAddress(location) === null) return;
    try {
        history.replaceState(history.state, "", `${location.pathname}${location.search}`);
    } catch {
        // A browser that refuses leaves the address as it was.
    }
}
