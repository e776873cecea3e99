// What a player who does not see the canvas hears of the game: one polite
// live region (role "status") that takes a line when something happens to
// the player's game (a game over and its score, a new best, a rank on the
// board, a link copied), and the canvas's own name, kept to what it shows.

// The canvas's accessible name in each of the page's states: `state` is
// "loading", "title", "settings", "playing", "paused", "watching",
// "replay-end", "checking", "ended", "unsupported" or "context-lost";
// `score` the last game's, on its title, or the replay's, at its end.
export function canvasName({ state, score = null, problem = "" }) {
    const game = "Zelmur!, a game in a tunnel";
    switch (state) {
        case "settings":
            return `${game}: the settings, keys and volumes`;
        case "replay-end":
            return score === null ? `${game}: a replay's end` : `${game}: a replay's end, ${score} points`;
        case "title":
            return score === null ? `${game}: the title, waiting for play` : `${game}: game over, ${score} points`;
        case "playing":
            return `${game}: in play`;
        case "paused":
            return `${game}: paused`;
        case "watching":
            return `${game}: a replay playing`;
        case "checking":
            return `${game}: a replay being checked`;
        case "ended":
            return `${game}: ended`;
        case "unsupported":
        case "context-lost":
            return `${game}: not shown${problem ? `. ${problem}` : ""}`;
        default:
            return `${game}: loading`;
    }
}

// The line for a game over: its score, and whether it beat the best before.
export function gameOverLine(score, bestBefore) {
    const best = score > 0 && (bestBefore === null || score > bestBefore) ? " A new best!" : "";
    return `Game over: ${score} ${score === 1 ? "point" : "points"}.${best}`;
}

export class Announcer {
    // `region`: the live region's element; `setTimer(go, ms)`: the window's
    // setTimeout.
    constructor(region, { setTimer = (go, ms) => setTimeout(go, ms) } = {}) {
        this.region = region;
        this.setTimer = setTimer;
        // The line being said, and whether more of it may come in this task.
        this.line = "";
        this.gathering = false;
        this.repeating = false;
    }

    // A line said once. Lines said in one task are one line (a game over and
    // the board's word on it come together), so that the second does not
    // take the first's place before it is heard. The same line twice in a
    // row (two games over with the same score) is heard twice: the region is
    // emptied first and filled a moment later, a change that screen readers
    // announce.
    say(text) {
        if (text === "") return;
        if (this.gathering) {
            this.line = `${this.line} ${text}`;
            if (!this.repeating) this.region.textContent = this.line;
            return;
        }
        this.gathering = true;
        this.setTimer(() => {
            this.gathering = false;
        }, 0);
        this.line = text;
        if (this.region.textContent !== text && !this.repeating) {
            this.region.textContent = text;
            return;
        }
        this.region.textContent = "";
        if (this.repeating) return;
        this.repeating = true;
        this.setTimer(() => {
            this.repeating = false;
            this.region.textContent = this.line;
        }, 100);
    }
}
