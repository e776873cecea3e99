// The best score this browser has reached on this site, kept in its storage
// so that it is there after a reload, a new release or an offline visit.

import { readItem, writeItem } from "./page_storage.js";

export const kBestScoreKey = "zelmur-best-score";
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
    // score, or null where there is none yet; `now()` in milliseconds, and
    // `setTimer`/`clearTimer` as the window's setTimeout/clearTimeout.
    constructor({ storage, show, now = () => performance.now(), setTimer = setTimeout, clearTimer = clearTimeout }) {
        this.storage = storage;
        this.show = show;
        this.now = now;
        this.setTimer = setTimer;
        this.clearTimer = clearTimer;
        this.best = scoreOf(readItem(storage, kBestScoreKey));
        this.writtenAt = -Infinity;
        this.timer = null;
        show(this.best);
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
        if (stored !== null && stored >= this.best) return;
        writeItem(this.storage, kBestScoreKey, String(this.best));
    }
}
