// Keeps every file of one release of the game, so that after one visit it
// loads and plays with no network. The build puts `release` (the version and
// a digest of every file) and `files` (the folder's files, relative to this
// script) in front of this script as `self.zelmurRelease`.
//
// A release's files live in one cache of their own, filled whole or not at
// all, so a page never mixes files of two releases. A new release installs
// beside the old one; the page tells it when it may take over (see
// page_offline.js), and it then deletes the caches of older releases.

const { release, files } = self.zelmurRelease;
// Caches belong to the whole origin: a name with the scope keeps copies of
// the game served under other paths of the same host apart.
const kCachePrefix = `zelmur ${self.registration.scope} `;
const kCacheName = kCachePrefix + release;

self.addEventListener("install", (event) => {
    // "no-cache": asks the server every time, which answers "not modified"
    // from the files the page has just loaded, and never gives a stale copy.
    event.waitUntil(caches.open(kCacheName).then((cache) =>
        cache.addAll(files.map((name) => new Request(name, { cache: "no-cache" })))));
});

self.addEventListener("message", (event) => {
    if (event.data === "take over") self.skipWaiting();
});

self.addEventListener("activate", (event) => {
    event.waitUntil(caches.keys().then((names) => Promise.all(names
        .filter((name) => name.startsWith(kCachePrefix) && name !== kCacheName)
        .map((name) => caches.delete(name)))));
});

// The file of this release a request asks for, or null: the folder itself
// means its page, and a query (a link with ?from=portal) changes nothing.
// The scores server's API is never one: its answers are the server's now,
// and without a network the page is to find no board.
function releaseFileOf(url) {
    const scope = self.registration.scope;
    const path = url.split(/[?#]/)[0];
    if (!path.startsWith(scope)) return null;
    const name = path.slice(scope.length) || "index.html";
    if (name.startsWith("api/")) return null;
    return files.includes(name) ? name : null;
}

self.addEventListener("fetch", (event) => {
    const { request } = event;
    if (request.method !== "GET") return;
    const name = releaseFileOf(request.url);
    if (name === null) return;
    // Everything of the release comes from its cache; should the cache have
    // been cleared by the browser, the network still answers.
    event.respondWith(caches.open(kCacheName)
        .then((cache) => cache.match(name))
        .then((cached) => cached ?? fetch(request)));
});
