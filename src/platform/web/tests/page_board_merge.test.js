import assert from "node:assert/strict";
import { describe, it } from "node:test";

import { withRankedGame } from "../page_board_merge.js";

const id = (letter) => letter.repeat(32);
const line = (rank, score, letter) => ({ rank, name: letter, score, level: 1, id: id(letter) });
const mine = (rank) => ({ rank, name: "me", score: 50, level: 2, id: id("m") });
// A board as [rank, name] pairs, the shape the cases read in.
const pairs = (games) => games.map(({ rank, name }) => [rank, name]);

describe("the player's ranked game on a board read", () => {
    const board = [line(1, 90, "a"), line(2, 70, "b"), line(3, 40, "c"), line(4, 30, "d")];
    const cases = [
        { name: "an empty board", games: [], rank: 1, limit: 10, wanted: [[1, "me"]] },
        { name: "first, the rest a place down", games: board, rank: 1, limit: 10,
          wanted: [[1, "me"], [2, "a"], [3, "b"], [4, "c"], [5, "d"]] },
        { name: "between", games: board, rank: 3, limit: 10,
          wanted: [[1, "a"], [2, "b"], [3, "me"], [4, "c"], [5, "d"]] },
        { name: "last", games: board, rank: 5, limit: 10,
          wanted: [[1, "a"], [2, "b"], [3, "c"], [4, "d"], [5, "me"]] },
        // A board older than the games ranked before it: the rank as the 201 gave it.
        { name: "below a board shorter than its rank", games: board.slice(0, 2), rank: 6, limit: 10,
          wanted: [[1, "a"], [2, "b"], [6, "me"]] },
        { name: "on a full board, its last line cut", games: board, rank: 2, limit: 4,
          wanted: [[1, "a"], [2, "me"], [3, "b"], [4, "c"]] },
        { name: "ranked below a full board's last line", games: board, rank: 5, limit: 4,
          wanted: pairs(board) },
        { name: "a board that holds it already, at another rank", games: [line(1, 90, "a"), { ...mine(2), name: "me" }],
          rank: 3, limit: 10, wanted: [[1, "a"], [2, "me"]] },
    ];
    for (const { name, games, rank, limit, wanted } of cases) {
        it(name, () => {
            const merged = withRankedGame(games, mine(rank), limit);
            assert.deepEqual(pairs(merged), wanted);
            assert.equal(merged.filter((game) => game.id === id("m")).length, wanted.some(([, n]) => n === "me") ? 1 : 0);
        });
    }

    it("leaves the board it was given as it was", () => {
        const games = [line(1, 90, "a"), line(2, 40, "c")];
        const before = structuredClone(games);
        withRankedGame(games, mine(2), 10);
        assert.deepEqual(games, before);
    });
});
