// The best score this browser has reached on this site, and the replay of
// the game that reached it, kept in its storage so that they are there after
// a reload, a new release or an offline visit.

import { readItem, removeItem, writeItem } from "./page_storage.js";

export const kBestScoreKey = "zelmur-best-score";
export const kBestReplayKey = "zelmur-best-replay";
// The game's score is a 32-bit int that stops at its top: anything above
// it, or anything but whole decimal digits, was never a score of this game.
const kHighestScore = 2147483647;
// Written at most this often while the score climbs, and once more at the end.
const kWriteEveryMs = 250;

// The stored text as a score, or null.
export function scoreOf(text) {
    if (typeof text !== "string" || !/^[0-9]{1,10}$/.test(text)) return null;
    const score = Number(text);
    return score <= kHighestScore ? score : null;
}

export class BestScore {
    // `storage`: the site's storage or null; `show(best)`: shows the best
    // score, or null where there is none yet; `showReplay(kept)`: whether the
    // best game's replay is kept; `now()` in milliseconds, and
    // `setTimer`/`clearTimer` as the window's setTimeout/clearTimeout.
    constructor({
        storage,
        show,
        showReplay = () => {},
        now = () => performance.now(),
        // Called as the window's own: on another object they throw.
        setTimer = (go, ms) => setTimeout(go, ms),
        clearTimer = (id) => clearTimeout(id),
    }) {
        this.storage = storage;
        this.show = show;
        this.showReplay = showReplay;
        this.now = now;
        this.setTimer = setTimer;
        this.clearTimer = clearTimer;
        this.best = scoreOf(readItem(storage, kBestScoreKey));
        // The best game's replay as base64url text, and its final score: the
        // stored one waits for the game to read it (keepStoredReplay).
        this.replay = null;
        this.replayScore = null;
        this.storedReplay = readItem(storage, kBestReplayKey);
        this.replayInStorage = this.storedReplay !== null;
        this.writtenAt = -Infinity;
        this.timer = null;
        show(this.best);
    }

    // The stored replay, once the game can read it: `scoreOfReplay(text)`
    // gives its final score, or null where it is no replay. It is kept only
    // as the replay of the best score; otherwise it is dropped from storage.
    keepStoredReplay(scoreOfReplay) {
        const text = this.storedReplay;
        this.storedReplay = null;
        if (text === null) return;
        const score = scoreOfReplay(text);
        if (score === null || score !== this.best) {
            this.forgetStoredReplay();
            return;
        }
        this.replay = text;
        this.replayScore = score;
        this.showReplay(true);
    }

    // A score of play: a new best is shown at once and stored soon.
    offer(score) {
        if (!Number.isInteger(score) || score <= 0 || (this.best !== null && score <= this.best)) return;
        this.best = score;
        this.show(score);
        const wait = this.writtenAt + kWriteEveryMs - this.now();
        if (wait <= 0) {
            this.write();
        } else if (this.timer === null) {
            this.timer = this.setTimer(() => this.write(), wait);
        }
    }

    // A game that has ended, or that the page leaves as far as it went, with
    // its replay: the first game to reach the best keeps its replay, and
    // both are stored at once.
    offerReplay(text, score) {
        this.offer(score);
        if (score !== this.best || (this.replayScore !== null && this.replayScore >= score)) return;
        this.replay = text;
        this.replayScore = score;
        this.write();
        this.showReplay(true);
    }

    // The kept replay turned out not to play: it is forgotten.
    dropReplay() {
        this.replay = null;
        this.replayScore = null;
        this.forgetStoredReplay();
        this.showReplay(false);
    }

    forgetStoredReplay() {
        if (this.replayInStorage) removeItem(this.storage, kBestReplayKey);
        this.replayInStorage = false;
    }

    // The page is going away: what is not yet stored is stored now.
    flush() {
        if (this.timer !== null) this.write();
    }

    write() {
        if (this.timer !== null) this.clearTimer(this.timer);
        this.timer = null;
        this.writtenAt = this.now();
        // Another tab of the game may have stored a higher one meanwhile.
        const stored = scoreOf(readItem(this.storage, kBestScoreKey));
        if (stored !== null && stored > this.best) return;
        if (stored !== this.best) writeItem(this.storage, kBestScoreKey, String(this.best));
        // The stored replay is always that of the stored best: until the game
        // that passed the best ends, there is none.
        if (this.replayScore === this.best && writeItem(this.storage, kBestReplayKey, this.replay)) {
            this.replayInStorage = true;
        } else {
            // A replay too large for what storage is left goes too.
            this.forgetStoredReplay();
        }
    }
}
