import assert from "node:assert/strict";
import { describe, it } from "node:test";

import { Announcer, canvasName, gameOverLine } from "../page_announcer.js";
import { spokenNote } from "../page_board.js";

describe("the line said at a game over", () => {
    const cases = [
        { score: 12, best: null, line: "Game over: 12 points. A new best!" },
        { score: 12, best: 11, line: "Game over: 12 points. A new best!" },
        { score: 12, best: 12, line: "Game over: 12 points." },
        { score: 5, best: 40, line: "Game over: 5 points." },
        { score: 1, best: 0, line: "Game over: 1 point. A new best!" },
        // No point is no best, even as the first game.
        { score: 0, best: null, line: "Game over: 0 points." },
    ];
    for (const { score, best, line } of cases) {
        it(`${score} points over a best of ${best}: "${line}"`, () => assert.equal(gameOverLine(score, best), line));
    }
});

describe("the canvas's name", () => {
    it("says the game's state, and the score on the title after a game over", () => {
        const names = ["loading", "title", "playing", "paused", "watching", "checking", "ended"].map((state) =>
            canvasName({ state }));
        assert.equal(new Set(names).size, names.length, "a name of its own for each state");
        for (const name of names) assert.match(name, /^Zelmur!/);
        assert.match(canvasName({ state: "title", score: 0 }), /game over, 0 points/);
        assert.doesNotMatch(canvasName({ state: "title" }), /game over/);
    });

    it("where nothing is drawn, says why", () => {
        const name = canvasName({ state: "unsupported", problem: "Zelmur! needs WebGL, which this browser does not offer." });
        assert.match(name, /not shown\. Zelmur! needs WebGL/);
    });
});

describe("the live region", () => {
    const announcerWithTimers = () => {
        const timers = [];
        const region = { textContent: "" };
        const announcer = new Announcer(region, { setTimer: (go) => timers.push(go) });
        return { region, announcer, timers };
    };

    it("takes each new line at once, and ignores an empty one", () => {
        const { region, announcer, timers } = announcerWithTimers();
        announcer.say("Game over: 3 points.");
        assert.equal(region.textContent, "Game over: 3 points.");
        announcer.say("");
        assert.equal(region.textContent, "Game over: 3 points.");
        announcer.say("Your game is ranked 4 on the board.");
        assert.equal(region.textContent, "Your game is ranked 4 on the board.");
        assert.equal(timers.length, 0);
    });

    it("says the same line again by emptying itself first", () => {
        const { region, announcer, timers } = announcerWithTimers();
        announcer.say("Game over: 3 points.");
        announcer.say("Game over: 3 points.");
        assert.equal(region.textContent, "");
        timers.shift()();
        assert.equal(region.textContent, "Game over: 3 points.");
    });

    it("lets a later line win over a repeat still waiting", () => {
        const { region, announcer, timers } = announcerWithTimers();
        announcer.say("Game over: 3 points.");
        announcer.say("Game over: 3 points.");
        announcer.say("The link to your best game is copied: paste it to share the game.");
        timers.shift()();
        assert.equal(region.textContent, "The link to your best game is copied: paste it to share the game.");
    });
});

describe("the board's note, said", () => {
    const cases = [
        ["ranked 4", "Your game is ranked 4 on the board."],
        ["ranked 12", "Your game is ranked 12 on the board."],
        ["The board refused the game: too slow.", "The board refused the game: too slow."],
        ["", ""],
    ];
    for (const [note, said] of cases) it(`"${note}" is said "${said}"`, () => assert.equal(spokenNote(note), said));
});
