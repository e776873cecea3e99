// The seeds of ranked games. The board ranks only a game played from a
// launch from a seed it handed out, so whenever a title begins the page asks
// for one, and the title that still waits when it comes starts over from it.
// A seed no game was played from is kept for the next title; one whose time
// runs out while its title waits is replaced.

export class RankedSeeds {
    // `ask()`: resolves to the server's answer ({seed: {id, seed,
    // lifetimeMs}}, {retryMs} or {error}, as ScoresApi.seed); `rankFrom(seed)`:
    // whether the title that waits now starts over from it; `titleWaits()`:
    // whether a title waits, play not begun; `showRanked(ranked)`: whether the
    // title that waits is ranked; `now()` in milliseconds, and
    // `setTimer`/`clearTimer` as the window's setTimeout/clearTimeout.
    constructor({
        ask,
        rankFrom,
        titleWaits,
        showRanked = () => {},
        now = () => performance.now(),
        // Called as the window's own: on another object they throw.
        setTimer = (go, ms) => setTimeout(go, ms),
        clearTimer = (id) => clearTimeout(id),
    }) {
        Object.assign(this, { ask, rankFrom, titleWaits, showRanked, now, setTimer, clearTimer });
        // {id, seed, endsAt}: handed out, no title starts from it yet.
        this.held = null;
        // The seed the title that waits, or the game played from it, started
        // from; `played` once that game has begun.
        this.ranked = null;
        this.asking = false;
        this.retry = null;
        this.expiry = null;
    }

    // A title begins: at the launch, after a game over, after Escape.
    titleBegins() {
        // A ranked title left unplayed (Escape on it, a replay watched)
        // keeps its seed for the next.
        if (this.ranked && !this.ranked.played && !this.expired(this.ranked)) this.held = this.ranked;
        this.ranked = null;
        this.stopTimer("expiry");
        this.showRanked(false);
        this.place();
    }

    // A game has ended, or the page is leaving it. Returns the board's id for
    // the game, where it is the ranked one and ended in a game over.
    gameEnded({ gameOver, launchSeed }) {
        const ranked = this.ranked;
        if (!ranked || launchSeed !== ranked.seed) return null;
        ranked.played = true;
        return gameOver ? ranked.id : null;
    }

    // The held seed to the title that waits, or a new one asked for.
    place() {
        if (this.held && this.expired(this.held)) this.held = null;
        if (!this.held) {
            this.askNow();
            return;
        }
        if (this.ranked || !this.rankFrom(this.held.seed)) return;
        this.ranked = { ...this.held, played: false };
        this.held = null;
        this.showRanked(true);
        this.stopTimer("expiry");
        this.expiry = this.setTimer(() => this.expire(), Math.max(0, this.ranked.endsAt - this.now()));
    }

    async askNow() {
        if (this.asking || this.retry !== null) return;
        this.asking = true;
        const answer = await this.ask();
        this.asking = false;
        if (answer.seed) {
            const { id, seed, lifetimeMs } = answer.seed;
            this.held = { id, seed, endsAt: this.now() + lifetimeMs };
            this.place();
        } else if (answer.retryMs !== undefined) {
            this.retry = this.setTimer(() => {
                this.retry = null;
                if (this.titleWaits() && !this.ranked) this.place();
            }, answer.retryMs);
        }
        // Any other answer: no seed until the next title asks.
    }

    // The ranked seed's time ran out: a title still waiting takes another.
    expire() {
        this.expiry = null;
        if (!this.ranked || this.ranked.played || !this.titleWaits()) return;
        this.ranked = null;
        this.showRanked(false);
        this.place();
    }

    expired(seed) {
        return this.now() >= seed.endsAt;
    }

    stopTimer(name) {
        if (this[name] !== null) this.clearTimer(this[name]);
        this[name] = null;
    }
}
