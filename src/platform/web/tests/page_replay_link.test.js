import assert from "node:assert/strict";
import { describe, it } from "node:test";

import {
    base64urlOf,
    bytesOfBase64url,
    forgetReplayInAddress,
    linkToReplay,
    longestText,
    replayInAddress,
} from "../page_replay_link.js";

describe("a replay's bytes as base64url", () => {
    it("come back as they went, unpadded and safe in an address, at every length", () => {
        const all = Uint8Array.from({ length: 256 }, (_, at) => 255 - at);
        for (let length = 0; length <= all.length; length += length < 8 ? 1 : 41) {
            const bytes = all.subarray(0, length);
            const text = base64urlOf(bytes);
            assert.match(text, /^[A-Za-z0-9_-]*$/);
            assert.equal(text.length, Math.ceil((length * 4) / 3));
            assert.deepEqual(bytesOfBase64url(text, 1000).bytes, bytes);
        }
    });

    it("take a replay larger than one call's arguments", () => {
        const bytes = Uint8Array.from({ length: 200_000 }, (_, at) => at % 251);
        assert.deepEqual(bytesOfBase64url(base64urlOf(bytes), bytes.length).bytes, bytes);
    });

    const refused = [
        ["padding", "Zm9vYg==", "not written in base64url"],
        ["standard base64's signs", "Zm+v/w", "not written in base64url"],
        ["a space", "Zm9v Yg", "not written in base64url"],
        ["a letter beyond ASCII", "Zm9vé", "not written in base64url"],
        ["a length that no bytes give", "Zm9vY", "not written in base64url"],
        ["more text than the largest replay makes", "A".repeat(longestText(30) + 1), "longer than any game"],
        ["no text at all", undefined, "no replay"],
    ];
    for (const [name, text, why] of refused) {
        it(`are refused with ${name}`, () => {
            const { bytes, error } = bytesOfBase64url(text, 30);
            assert.equal(bytes, undefined);
            assert.match(error, new RegExp(why));
        });
    }

    it("read the empty text as no bytes, for the game to say that the replay is empty", () => {
        assert.deepEqual(bytesOfBase64url("", 30).bytes, new Uint8Array(0));
    });
});

describe("a link to a replay", () => {
    const cases = [
        ["#replay=QUJD", "QUJD"],
        ["#replay=", ""],
        ["", null],
        ["#late-level", null],
        ["#Replay=QUJD", null],
        ["#replays=QUJD", null],
    ];
    for (const [hash, text] of cases) {
        it(`finds ${JSON.stringify(text)} in the address's fragment ${JSON.stringify(hash)}`, () => {
            assert.equal(replayInAddress({ hash }), text);
        });
    }

    it("is this page's address, wherever it is served, with the replay as its fragment", () => {
        const here = { origin: "https://example.org", pathname: "/games/zelmur/", search: "?a=1", hash: "#replay=old" };
        assert.equal(linkToReplay(here, "QUJD"), "https://example.org/games/zelmur/?a=1#replay=QUJD");
    });

    it("leaves the address once watched, so that a reload plays no replay again", () => {
        const replaced = [];
        const history = { state: { kept: 1 }, replaceState: (...args) => replaced.push(args) };
        forgetReplayInAddress({ pathname: "/z/", search: "?a=1", hash: "#replay=QUJD" }, history);
        forgetReplayInAddress({ pathname: "/z/", search: "", hash: "#other" }, history);
        assert.deepEqual(replaced, [[{ kept: 1 }, "", "/z/?a=1"]]);
        const refusing = { replaceState: () => { throw new DOMException("no", "SecurityError"); } };
        forgetReplayInAddress({ pathname: "/", search: "", hash: "#replay=" }, refusing);
    });
});
