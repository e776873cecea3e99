// One game in the page at a time: launched at load, ended by Escape, and
// launched again by Space or a click, as a fresh start of the desktop game;
// or a replay watched in its place.

// The keys the game listens to, by the numbers of PageKey in web_session.h;
// M, the sound's key, is the page's own.
export const Key = Object.freeze({ Left: 0, Right: 1, Space: 2, Escape: 3, Pause: 4, Mute: 5, Fast: 6 });

// Where the game stands, by the numbers of PlayState in web_session.h.
export const State = Object.freeze({ Title: 0, Playing: 1, Paused: 2, Watching: 3 });

// Frames of a replay checked at a time: a few tens of milliseconds, between
// which the page answers its player, however long the replay.
export const kCheckFrames = 2000;

const noWakeLock = { want() {} };
const noPads = { want() {} };
const nextTimer = (go) => setTimeout(go, 0);

export class BrowserGame {
    // `engine`: the game's WebAssembly (launch, pressKey, turnWheel,
    // pressPointer, movePointer, releasePointer, state, endHeld, setVisible,
    // loseContext, restoreContext, resizePicture, padAxis, padButton, losePad,
    // setMuted, offerGameSoFar; for replays readReplay, checkReplay,
    // checkedFraction, replayError, watch); `sounds`: a GameSounds; `page`:
    // what the page shows (showRunning, showEnded, showUnsupported,
    // showSoundNote, showMuted, showPlaying, showChecking, showWatching);
    // `wakeLock`: keeps the screen on while wanted (a ScreenWakeLock);
    // `muted`: the player's choice of sound from an earlier visit;
    // `nextTask(go)`: calls go() once the page has answered its events;
    // `onTitle()`: a title begins (at each launch), or comes next (at the end).
    constructor({ engine, sounds, page, wakeLock = noWakeLock, muted = false, nextTask = nextTimer,
                  onTitle = () => {} }) {
        this.engine = engine;
        this.onTitle = onTitle;
        this.sounds = sounds;
        this.page = page;
        this.wakeLock = wakeLock;
        this.nextTask = nextTask;
        this.running = false;
        this.touched = false;
        this.visible = true;
        this.muted = muted;
        // The replay under way, checked or watched: {checking, end(how)}.
        this.watching = null;
        this.fast = false;
        this.pads = noPads;
    }

    // The pads (page_gamepads.js's followGamepads), listened for from now on
    // only where one may be in use: in play, in a replay watched, on the
    // title, while the page shows. Listening costs a paused page's browser
    // a few per cent of a core (see page_gamepads.js).
    followPads(pads) {
        this.pads = pads;
        this.wantPads();
    }

    wantPads() {
        const state = this.running ? this.engine.state() : State.Title;
        this.pads.want(this.visible && state !== State.Paused);
    }

    // Whether the player has not yet pressed, clicked or turned anything.
    untouched() {
        return !this.touched;
    }

    // Returns false where the page has no WebGL to draw with.
    launch() {
        if (!this.engine.launch()) {
            this.page.showUnsupported("WebGL");
            return false;
        }
        this.running = true;
        if (!this.visible) this.engine.setVisible(false);
        this.engine.setMuted(this.muted);
        this.page.showRunning();
        this.follow();
        this.onTitle();
        return true;
    }

    pressKey(key) {
        this.touched = true;
        if (key === Key.Mute) {
            this.toggleSound();
            return;
        }
        if (this.checking()) {
            if (key === Key.Escape) this.finishWatching({ left: true });
            return;
        }
        if (!this.running) {
            if (key === Key.Space) this.launchAgain();
            return;
        }
        if (key !== Key.Escape) this.sounds.unlock();
        if (key === Key.Fast && this.watching) {
            this.fast = !this.fast;
            this.page.showWatchControls(true, this.fast);
        }
        if (!this.engine.pressKey(key)) {
            if (this.watching) {
                this.running = false;
                this.finishWatching({ left: true });
            } else {
                this.end();
            }
            return;
        }
        this.follow();
    }

    // Notches as the desktop counts them: positive away from the player.
    turnWheel(notches) {
        this.touched = true;
        if (this.running) this.engine.turnWheel(notches);
    }

    // Returns whether the game now follows this pointer. After the end, a
    // press only launches the new game, which starts at its title. A replay
    // watched takes a press as its pause, and follows no pointer.
    pressPointer(x, y) {
        this.touched = true;
        if (this.checking()) return false;
        if (!this.running) {
            this.launchAgain();
            return false;
        }
        this.sounds.unlock();
        this.engine.pressPointer(x, y);
        this.follow();
        return this.watching === null;
    }

    movePointer(x, y) {
        if (this.running) this.engine.movePointer(x, y);
    }

    releasePointer() {
        if (!this.running) return;
        // A touch counts as a gesture only when the finger lifts.
        this.sounds.unlock();
        this.engine.releasePointer();
        this.follow();
    }

    // M or the sound button: all sound off, or on again, in this game and
    // the next. The music waits where it is meanwhile.
    toggleSound() {
        this.touched = true;
        this.muted = !this.muted;
        this.page.showMuted(this.muted);
        if (!this.running) return;
        this.engine.setMuted(this.muted);
        this.sounds.unlock();
        this.follow();
    }

    // A pad's axis (PadAxis, -100 left to 100 right) or button (PadButton),
    // as page_gamepads.js reads them. After the end, a button launches the
    // new game, as Space does.
    moveAxis(pad, axis, position) {
        if (this.running) this.engine.padAxis(pad, axis, position);
    }

    holdButton(pad, button, down) {
        if (this.checking()) return;
        if (!this.running) {
            if (down) this.launchAgain();
            return;
        }
        this.touched = true;
        this.engine.padButton(pad, button, down);
        this.sounds.unlock();
        this.follow();
    }

    losePad(pad) {
        if (this.running) this.engine.losePad(pad);
    }

    // The page is going away: the game in play, as far as it went, is offered
    // as a replay (the page keeps the best).
    offerGameSoFar() {
        if (this.running && !this.watching) this.engine.offerGameSoFar();
    }

    // Plays a replay's bytes in the canvas in place of the game, once the
    // game has checked them to their digest: whatever the canvas showed
    // stops first (a game in play ends as Escape ends it). `gesture`: the
    // player asked for it, which lets sound start. Resolves to how the
    // watching ended: {refused: why}, {ended: {score, level, asRecorded,
    // error}} at the replay's end, {left: true} by Escape, or {replaced:
    // true} where something else took the canvas. After it, nothing runs
    // in the canvas until the next launch.
    async watch(bytes, { gesture = false } = {}) {
        this.stop();
        this.touched = true;
        if (gesture) this.sounds.unlock();
        const watch = { checking: true, end: null };
        this.watching = watch;
        const ended = new Promise((resolve) => {
            watch.end = resolve;
        });
        const read = this.engine.readReplay(bytes);
        let refusal = read.error ?? null;
        while (refusal === null) {
            const step = this.engine.checkReplay(kCheckFrames);
            if (step > 0) break;
            if (step < 0) {
                refusal = this.engine.replayError();
                break;
            }
            this.page.showChecking(this.engine.checkedFraction());
            await new Promise((go) => this.nextTask(go));
            if (this.watching !== watch) return ended;
        }
        if (refusal !== null) {
            this.finishWatching({ refused: refusal });
            return ended;
        }
        if (!this.engine.watch()) {
            this.page.showUnsupported("WebGL");
            this.finishWatching({ replaced: true });
            return ended;
        }
        watch.checking = false;
        this.running = true;
        this.fast = false;
        this.page.showWatchControls(true, false);
        if (!this.visible) this.engine.setVisible(false);
        this.engine.setMuted(this.muted);
        // The replay's game hears the music from its start, as a new game does.
        this.sounds.restartMusic();
        this.page.showWatching();
        this.follow();
        return ended;
    }

    // The replay watched has played to its end: its frames have stopped.
    watchedToEnd(outcome) {
        if (!this.watching || this.watching.checking) return;
        this.running = false;
        this.wakeLock.want(false);
        this.finishWatching({ ended: outcome });
    }

    // Ends whatever the canvas shows, at once: a game in play as Escape ends
    // it, a replay checked or watched.
    stop() {
        this.finishWatching({ replaced: true });
        if (!this.running) return;
        this.running = false;
        this.engine.pressKey(Key.Escape);
        this.wakeLock.want(false);
        this.wantPads();
    }

    checking() {
        return this.watching?.checking === true;
    }

    finishWatching(how) {
        const watch = this.watching;
        if (!watch) return;
        this.watching = null;
        if (!watch.checking) this.page.showWatchControls(false, false);
        watch.end(how);
    }

    // Any other gesture the browser lets sound start on.
    gesture() {
        if (!this.running) return;
        this.sounds.unlock();
        this.follow();
    }

    // The player cannot see the page (another tab, a minimised window, a
    // frozen page), or can again. Play pauses and stays paused; the title
    // just waits. The sound waits too.
    setVisible(visible) {
        this.visible = visible;
        if (!this.running) {
            this.wantPads();
            return;
        }
        this.engine.setVisible(visible);
        this.follow();
    }

    // The browser took the canvas's WebGL context: play pauses.
    loseContext() {
        if (!this.running) return;
        this.engine.loseContext();
        this.follow();
    }

    // The canvas's drawing buffer changed size: the game draws its picture
    // again at once.
    resizePicture() {
        if (this.running) this.engine.resizePicture();
    }

    // Returns false where the picture could not be made again.
    restoreContext() {
        if (!this.running) return true;
        const restored = this.engine.restoreContext();
        this.follow();
        return restored;
    }

    // Whether the game shows its paused picture.
    paused() {
        return this.running && this.engine.state() === State.Paused;
    }

    // There is no process to end in a page: the frames have stopped, every
    // sound stops, and the page says how to play again.
    end() {
        this.running = false;
        this.sounds.close();
        this.wakeLock.want(false);
        this.page.showEnded();
        this.page.showSoundNote(false);
        this.wantPads();
        this.onTitle();
    }

    // The key or click that launches the new game is a gesture too: its music
    // starts at once, from the start.
    launchAgain() {
        if (this.launch()) {
            this.sounds.unlock();
            this.follow();
        }
    }

    // After anything that may have paused, resumed, hidden or shown the game:
    // the sound goes on only where the game does and the player wants it
    // (not while a replay's end is on show, silent as on the desktop), the
    // screen stays on only during play, and the pads are listened for where
    // one may be in use.
    follow() {
        const state = this.engine.state();
        const endHeld = this.engine.endHeld?.() ?? false;
        this.sounds.hold(!this.visible || state === State.Paused || this.muted || endHeld);
        this.wakeLock.want(this.visible && (state === State.Playing || state === State.Watching));
        this.page.showSoundNote(this.sounds.waitsForGesture());
        if (state === State.Playing) this.page.showPlaying();
        this.wantPads();
    }
}
