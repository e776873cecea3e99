// The board of best games, where the page's own server keeps one: the page
// asks for it once at load, and only where the board answers does it ask
// for anything more in that visit. Then every title is ranked where a seed
// comes in time, a ranked game that ends in a game over is offered for the
// board, and each game on the board can be watched. A game the board ranks
// is on the board the page shows from its 201 on, whichever server answers
// the board reads that follow.

import { withRankedGame } from "./page_board_merge.js";
import { RankedSeeds } from "./page_ranked_seeds.js";
import { kNameKey, nameProblem } from "./page_player_name.js";
import { readItem, writeItem } from "./page_storage.js";

// The board is read again at a title once it is this old.
const kBoardFreshMs = 60000;
const kBoardLines = 10;
// After a 201 the board is read again this much later. Each server reads its
// board from the database at most a second apart (BoardCache in
// src/platform/scores), a second counted from the end of the query that
// filled it, and sends an answer it made for a tenth of a second more
// (BoardAnswers), so a server that answers a board read may not hold a game
// that another ranked a moment before. Three seconds cover those, a slow
// query and the requests on their way: whichever server answers then, its
// board was read after the game was ranked.
export const kServersRefreshMs = 3000;

// The board's games where the page's server keeps a board, else null: one
// request, whatever answers.
export function findBoard(api) {
    return api.board(kBoardLines);
}

export class ScoresBoard {
    // `api`: a ScoresApi; `view`: a BoardView; `rankFrom(seed)` and
    // `titleWaits()` as RankedSeeds takes them; `watch(text, name)`: plays a
    // replay's base64url text as a link's replay is played; `storage`: the
    // site's storage; timers and clock as RankedSeeds takes them.
    constructor({ api, view, rankFrom, titleWaits, watch, storage, now = () => performance.now(),
                  setTimer = (go, ms) => setTimeout(go, ms), clearTimer = (id) => clearTimeout(id) }) {
        Object.assign(this, { api, view, titleWaits, watch, storage, now, setTimer, clearTimer });
        this.seeds = new RankedSeeds({
            ask: () => api.seed(),
            rankFrom,
            titleWaits,
            showRanked: (ranked) => view.showRanked(ranked),
            now,
            setTimer,
            clearTimer,
        });
        // {id, replay, score}: the ranked game the player may submit, until
        // the next game starts.
        this.offer = null;
        this.submitting = false;
        this.readAt = -Infinity;
        // The board as last read, and the reads begun and shown, counted so
        // that an answer slower than a later one's does not replace it.
        this.read = [];
        this.readsBegun = 0;
        this.readShown = 0;
        // The id of the player's last game ranked, marked on the board; and
        // that game as its 201 gave it ({game, until}), put on every board
        // read that lacks it until one holds it, for reads begun before `until`.
        this.mine = null;
        this.ranked = null;
        this.rereadTimer = null;
    }

    // The board found at load, and the title that the load began.
    begin(games) {
        this.showGames(games);
        this.titleBegins();
    }

    // A title begins: at a launch, after a game over, after Escape (the
    // title the next launch begins).
    titleBegins() {
        this.view.showOnTitle(this.titleWaits());
        this.seeds.titleBegins();
        if (this.now() - this.readAt >= kBoardFreshMs) this.refresh();
    }

    // Play has started: the offer of the game before is over.
    playStarts() {
        this.view.showOnTitle(false);
        this.view.showNote("");
        if (this.offer === null) return;
        this.offer = null;
        this.view.showOffer(null);
    }

    // What the page shows (its state: "running" for the game, else a replay
    // checked or watched, the end, a lost picture): the board only over a
    // title that waits.
    pageShows(state) {
        this.view.showOnTitle(state === "running" && this.titleWaits());
    }

    // A game has ended (or the page leaves it as far as it went): its replay
    // as base64url text, its score, and how it ended ({gameOver, launchSeed}).
    gameEnded(replay, score, how) {
        const id = this.seeds.gameEnded(how);
        if (!how.gameOver) return;
        if (score <= 0) {
            // The board ranks no game without a point: nothing to offer.
            this.view.showNote(id !== null ? "A game with no point is not ranked." : "");
        } else if (id !== null) {
            this.offer = { id, replay, score };
            this.view.showOffer(score, readItem(this.storage, kNameKey) ?? "");
            this.view.showNote("");
        } else {
            this.view.showNote("That game began before the board gave it a seed: it was not ranked.");
        }
        this.titleBegins();
    }

    async submit(name) {
        const offer = this.offer;
        if (offer === null || this.submitting) return;
        const problem = nameProblem(name);
        if (problem !== null) {
            this.view.showNote(problem);
            return;
        }
        writeItem(this.storage, kNameKey, name);
        this.submitting = true;
        this.view.busy(true);
        this.view.showNote("Submitting: the board plays the game through…");
        const answer = await this.api.submit(offer.id, name, offer.replay);
        this.submitting = false;
        this.view.busy(false);
        // Where play started meanwhile, the offer and its line are gone.
        const shown = this.offer === offer;
        if (!answer.ranked) {
            if (shown) this.view.showNote(`The board refused the game: ${answer.error}.`);
            return;
        }
        const { rank, score, level } = answer.ranked;
        this.mine = offer.id;
        this.ranked = { game: { rank, name, score, level, id: offer.id }, until: this.now() + kBoardFreshMs };
        if (shown) {
            this.offer = null;
            this.view.showOffer(null);
            this.view.showNote(`ranked ${rank}`);
        }
        // On the board at once, then on the next read whichever server
        // answers it, and read again once every server's board is newer than
        // the game.
        this.display();
        this.clearTimer(this.rereadTimer);
        this.rereadTimer = this.setTimer(() => {
            this.rereadTimer = null;
            this.refresh();
        }, kServersRefreshMs);
        await this.refresh();
    }

    // A game of the board watched, as a link's replay is.
    async watchGame(id, name) {
        const answer = await this.api.replay(id);
        if (!this.titleWaits()) return;
        if (answer.error !== undefined) {
            this.view.showNote(`${name}'s game cannot be watched: ${answer.error}.`);
            return;
        }
        this.watch(answer.replay, name);
    }

    async refresh() {
        const begun = this.now();
        const read = ++this.readsBegun;
        this.readAt = begun;
        const games = await this.api.board(kBoardLines);
        if (games === null || read < this.readShown) return;
        this.readShown = read;
        this.showGames(games, begun);
    }

    // A board read, begun at `begun`.
    showGames(games, begun = this.now()) {
        this.readAt = this.now();
        this.read = games;
        if (this.ranked !== null && begun > this.ranked.until) this.ranked = null;
        this.display();
    }

    // The board last read, with the player's ranked game where it lacks it.
    display() {
        const own = this.ranked?.game;
        if (own && this.read.some((line) => line.id === own.id)) this.ranked = null;
        const games = this.ranked !== null ? withRankedGame(this.read, own, kBoardLines) : this.read;
        this.view.showGames(games, this.mine);
    }
}
