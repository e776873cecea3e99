// The board of best games as the page shows it, over the title: a line for
// each game (rank, name, score, level), each a button that watches it, and
// after a ranked game the offer to submit it under a name. It changes only
// when something happens to it (a title, a game over, an answer from the
// server), never in a frame.

import { ownButton } from "./page_controls.js";
import { ownField } from "./page_share.js";
import { tidyName } from "./page_player_name.js";

export class BoardView {
    // `document`: the page's; `onWatch(id, name)`: a line was pressed;
    // `onSubmit(name)`: the player submits the game under that name;
    // `announce(text)`: says a line to a player who does not see the board.
    constructor(document, { onWatch, onSubmit, announce = () => {} }) {
        const element = (id) => document.getElementById(id);
        this.document = document;
        this.board = element("board");
        this.rankedWord = element("board-ranked");
        this.offer = element("board-offer");
        this.offerScore = element("board-score");
        this.field = element("board-name");
        this.submitButton = element("board-submit");
        this.note = element("board-note");
        this.lines = element("board-games");
        this.empty = element("board-empty");
        this.onWatch = onWatch;
        this.announce = announce;
        // The player's keys in the field are a name's, not the game's: Space
        // is a space, the arrows move in the text, M is a letter.
        ownField(this.field);
        this.field.addEventListener("input", () => {
            const tidy = tidyName(this.field.value);
            if (tidy === this.field.value) return;
            const at = this.field.selectionStart;
            this.field.value = tidy;
            this.field.setSelectionRange(at, at);
        });
        this.field.addEventListener("keydown", (event) => {
            if (event.key === "Enter") onSubmit(this.field.value);
            if (event.key === "Escape") this.field.blur();
        });
        ownButton(this.submitButton, () => onSubmit(this.field.value));
    }

    // Shown while a title waits; hidden in play, while a replay is watched
    // and when the game has ended.
    showOnTitle(shown) {
        if (this.board.hidden === !shown) return;
        this.board.hidden = !shown;
        // A field that goes out of sight leaves the keys to the game.
        if (!shown && this.document.activeElement === this.field) this.field.blur();
    }

    // Whether the game that the title begins is ranked.
    showRanked(ranked) {
        this.rankedWord.hidden = !ranked;
    }

    // The board's lines, `mine` (an id) marked as the player's game.
    showGames(games, mine = null) {
        const lines = games.map((game) => this.line(game, game.id === mine));
        this.lines.replaceChildren(...lines);
        this.empty.hidden = games.length > 0;
    }

    line({ rank, name, score, level, id }, mine) {
        const item = this.document.createElement("li");
        const button = this.document.createElement("button");
        button.type = "button";
        button.dataset.id = id;
        button.setAttribute("aria-label", `Watch ${name}'s game: rank ${rank}, ${score} points at level ${level}`);
        for (const [kind, text] of [["rank", rank], ["name", name], ["score", score], ["level", level]]) {
            const cell = this.document.createElement("span");
            cell.className = `board-${kind}`;
            cell.textContent = String(text);
            button.append(cell);
        }
        if (mine) item.className = "board-mine";
        ownButton(button, () => this.onWatch(id, name));
        item.append(button);
        return item;
    }

    // The offer to submit a game of `score` points, the field holding the
    // name last used; null takes it away.
    showOffer(score, name = "") {
        this.offer.hidden = score === null;
        if (score === null) return;
        this.offerScore.textContent = String(score);
        this.field.value = tidyName(name);
        this.busy(false);
    }

    // While the server plays a submitted game through: one submission at a time.
    busy(waiting) {
        this.submitButton.disabled = waiting;
    }

    // One line under the offer: why a name or a game was refused, its rank.
    // Each is said too, the rank in words that stand alone.
    showNote(text) {
        if (this.note.textContent === text) return;
        this.note.textContent = text;
        this.note.hidden = text === "";
        this.announce(spokenNote(text));
    }
}

// The board's note as a screen reader says it, away from the board's words.
export function spokenNote(text) {
    const rank = /^ranked ([0-9]+)$/.exec(text);
    return rank ? `Your game is ranked ${rank[1]} on the board.` : text;
}
