// The browser's storage for this site. Any call may throw (a private mode,
// a full quota, storage turned off by the player) or find no storage at
// all: then the page goes on without it, and says nothing.

// The window's localStorage, or null where there is none or it may not be used.
export function siteStorage(win) {
    try {
        return win.localStorage ?? null;
    } catch {
        return null;
    }
}

// The text kept under `key`, or null.
export function readItem(storage, key) {
    try {
        return storage?.getItem(key) ?? null;
    } catch {
        return null;
    }
}

// Returns whether it was kept.
export function writeItem(storage, key, text) {
    try {
        if (!storage) return false;
        storage.setItem(key, text);
        return true;
    } catch {
        return false;
    }
}

// Returns whether nothing is kept under `key` any more.
export function removeItem(storage, key) {
    try {
        storage?.removeItem(key);
        return true;
    } catch {
        return false;
    }
}
