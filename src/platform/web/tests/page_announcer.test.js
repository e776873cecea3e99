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
        const states = ["loading", "title", "settings", "playing", "paused", "watching", "replay-end", "checking", "ended"];
        const names = states.map((state) => canvasName({ state }));
        assert.equal(new Set(names).size, names.length, "a name of its own for each state");
        for (const name of names) assert.match(name, /^Zelmur!/);
        assert.match(canvasName({ state: "title", score: 0 }), /game over, 0 points/);
        assert.doesNotMatch(canvasName({ state: "title" }), /game over/);
        assert.match(canvasName({ state: "replay-end", score: 230 }), /a replay's end, 230 points/);
    });

    it("where nothing is drawn, says why", () => {
        const name = canvasName({ state: "unsupported", problem: "Zelmur! needs WebGL, which this browser does not offer." });
        assert.match(name, /not shown\. Zelmur! needs WebGL/);
    });
});

describe("the live region", () => {
    // The announcer with timers run by hand: `later(ms)` runs those of that delay.
    const announcerWithTimers = () => {
        let timers = [];
        const region = { textContent: "" };
        const announcer = new Announcer(region, { setTimer: (go, ms) => timers.push({ go, ms }) });
        const later = (ms) => {
            const due = timers.filter((timer) => timer.ms === ms);
            timers = timers.filter((timer) => timer.ms !== ms);
            for (const timer of due) timer.go();
        };
        return { region, announcer, later };
    };
    const kOver = "Game over: 3 points.";
    const kRank = "Your game is ranked 4 on the board.";

    it("takes each new line at once, and ignores an empty one", () => {
        const { region, announcer, later } = announcerWithTimers();
        announcer.say(kOver);
        assert.equal(region.textContent, kOver);
        later(0);
        announcer.say("");
        assert.equal(region.textContent, kOver);
        announcer.say(kRank);
        assert.equal(region.textContent, kRank);
    });

    it("joins the lines said in one task, so that none takes another's place unheard", () => {
        const { region, announcer, later } = announcerWithTimers();
        announcer.say(kOver);
        announcer.say("A game with no point is not ranked.");
        assert.equal(region.textContent, `${kOver} A game with no point is not ranked.`);
        later(0);
        announcer.say(kRank);
        assert.equal(region.textContent, kRank);
    });

    it("says the same line again by emptying itself first", () => {
        const { region, announcer, later } = announcerWithTimers();
        announcer.say(kOver);
        later(0);
        announcer.say(kOver);
        assert.equal(region.textContent, "");
        later(0);
        later(100);
        assert.equal(region.textContent, kOver);
    });

    it("fills itself, once emptied for a repeat, with the latest line", () => {
        const { region, announcer, later } = announcerWithTimers();
        announcer.say(kOver);
        later(0);
        announcer.say(kOver);
        later(0);
        announcer.say(kRank);
        assert.equal(region.textContent, "", "still empty, to be heard as a change");
        later(100);
        assert.equal(region.textContent, kRank);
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
