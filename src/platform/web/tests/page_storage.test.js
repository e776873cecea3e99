import assert from "node:assert/strict";
import { describe, it } from "node:test";

import { readItem, removeItem, siteStorage, writeItem } from "../page_storage.js";

// A storage that keeps its items in a map, as localStorage does.
function workingStorage(items = {}) {
    const kept = new Map(Object.entries(items));
    return {
        kept,
        getItem: (key) => (kept.has(key) ? kept.get(key) : null),
        setItem: (key, text) => kept.set(key, String(text)),
        removeItem: (key) => kept.delete(key),
    };
}

const refuse = (name) => () => {
    throw new DOMException(`${name} refused`, "SecurityError");
};

describe("the site's storage", () => {
    it("is the window's localStorage where there is one", () => {
        const storage = workingStorage();
        assert.equal(siteStorage({ localStorage: storage }), storage);
    });

    // Storage turned off makes the getter itself throw in some browsers.
    const absent = [
        ["a window without localStorage", {}],
        ["a localStorage of null", { localStorage: null }],
        [
            "a getter that throws",
            Object.defineProperty({}, "localStorage", { get: refuse("localStorage") }),
        ],
    ];
    for (const [name, win] of absent) {
        it(`is none for ${name}`, () => assert.equal(siteStorage(win), null));
    }
});

describe("reading and writing items", () => {
    // Each storage, what reading "k" gives, and whether a write is kept.
    const cases = [
        { name: "no storage", storage: null, read: null, kept: false },
        { name: "a storage without the item", storage: workingStorage(), read: null, kept: true },
        { name: "a storage with the item", storage: workingStorage({ k: "on" }), read: "on", kept: true },
        {
            name: "a storage whose every call throws",
            storage: { getItem: refuse("getItem"), setItem: refuse("setItem"), removeItem: refuse("removeItem") },
            read: null,
            kept: false,
        },
        {
            // A full quota: reading works, writing throws.
            name: "a full storage",
            storage: { getItem: () => "old", setItem: () => { throw new DOMException("full", "QuotaExceededError"); } },
            read: "old",
            kept: false,
        },
    ];
    for (const { name, storage, read, kept } of cases) {
        it(`${name}: reads ${read}, ${kept ? "keeps" : "does not keep"} a write`, () => {
            assert.equal(readItem(storage, "k"), read);
            assert.equal(writeItem(storage, "k", "off"), kept);
            if (kept) assert.equal(readItem(storage, "k"), "off");
        });
    }

    it("removes an item where storage lets it, and says so where it does not", () => {
        const storage = workingStorage({ k: "on" });
        assert.equal(removeItem(storage, "k"), true);
        assert.equal(readItem(storage, "k"), null);
        assert.equal(removeItem(null, "k"), true);
        assert.equal(removeItem({ removeItem: refuse("removeItem") }, "k"), false);
    });
});
