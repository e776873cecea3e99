// One game in the page at a time: launched at load, ended by Escape, and
// launched again by Space or a click, as a fresh start of the desktop game.

// The keys the game listens to, by the numbers of PageKey in web_session.h.
export const Key = Object.freeze({ Left: 0, Right: 1, Space: 2, Escape: 3 });

export class BrowserGame {
    // `engine`: the game's WebAssembly (launch, pressKey, turnWheel,
    // pressPointer, movePointer, releasePointer); `sounds`: a GameSounds;
    // `page`: what the page shows (showRunning, showEnded, showUnsupported).
    constructor({ engine, sounds, page }) {
        this.engine = engine;
        this.sounds = sounds;
        this.page = page;
        this.running = false;
        this.touched = false;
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
        this.page.showRunning();
        return true;
    }

    pressKey(key) {
        this.touched = true;
        if (!this.running) {
            if (key === Key.Space) this.launchAgain();
            return;
        }
        if (key !== Key.Escape) this.sounds.unlock();
        if (!this.engine.pressKey(key)) this.end();
    }

    // Notches as the desktop counts them: positive away from the player.
    turnWheel(notches) {
        this.touched = true;
        if (this.running) this.engine.turnWheel(notches);
    }

    // Returns whether the game now follows this pointer. After the end, a
    // press only launches the new game, which starts at its title.
    pressPointer(x, y) {
        this.touched = true;
        if (!this.running) {
            this.launchAgain();
            return false;
        }
        this.sounds.unlock();
        this.engine.pressPointer(x, y);
        return true;
    }

    movePointer(x, y) {
        if (this.running) this.engine.movePointer(x, y);
    }

    releasePointer() {
        if (!this.running) return;
        // A touch counts as a gesture only when the finger lifts.
        this.sounds.unlock();
        this.engine.releasePointer();
    }

    // Any other gesture the browser lets sound start on.
    gesture() {
        if (this.running) this.sounds.unlock();
    }

    // There is no process to end in a page: the frames have stopped, every
    // sound stops, and the page says how to play again.
    end() {
        this.running = false;
        this.sounds.close();
        this.page.showEnded();
    }

    // The key or click that launches the new game is a gesture too: its music
    // starts at once, from the start.
    launchAgain() {
        if (this.launch()) this.sounds.unlock();
    }
}
