// The page: checks what the game needs, starts it, and says what is going on.

import { BrowserGame } from "./browser_game.js";
import { GameSounds } from "./game_sounds.js";
import { recoverLostContext } from "./page_context.js";
import { BestScore } from "./page_best_score.js";
import { ownButton, soundButtonLabel, speakToInput, touchOnly } from "./page_controls.js";
import { offerFullscreen } from "./page_fullscreen.js";
import { listenForInput } from "./page_input.js";
import { keepCanvasFitted } from "./page_layout.js";
import { keepBufferAtScreenPixels } from "./page_resolution.js";
import { followGamepads } from "./page_gamepads.js";
import { followVisibility } from "./page_lifecycle.js";
import { afterLoading, keepForOffline } from "./page_offline.js";
import { readItem, siteStorage, writeItem } from "./page_storage.js";
import { ScreenWakeLock } from "./page_wake_lock.js";
import createZelmur from "./zelmur.js";

const canvas = document.getElementById("game");
const message = document.getElementById("message");
const soundNote = document.getElementById("sound-note");
const soundButton = document.getElementById("sound");
const bestLine = document.getElementById("best");
const storage = siteStorage(window);
// The player's choice of sound, kept across visits.
const kSoundKey = "zelmur-sound";
let refit = () => {};

const page = {
    show(state, text) {
        document.body.dataset.state = state;
        message.textContent = text;
        message.hidden = text === "";
    },
    showRunning() {
        this.show("running", "");
    },
    showEnded() {
        this.show("ended", "The game has ended. Space or a click starts a new one.");
    },
    showUnsupported(missing) {
        this.show("unsupported", `Zelmur! needs ${missing}, which this browser does not offer.`);
    },
    showContextLost(lost) {
        if (lost) {
            this.show("context-lost", "The browser took the game's picture away and has not given it back. Reload the page to play again.");
        } else if (document.body.dataset.state === "context-lost") {
            this.showRunning();
        }
    },
    // While the music should play and the browser will not let it yet. The
    // line under the canvas may take another line then: the canvas makes room.
    showSoundNote(waiting) {
        if (soundNote.hidden === !waiting) return;
        soundNote.hidden = !waiting;
        refit();
    },
    showMuted(muted) {
        soundButton.textContent = soundButtonLabel(muted);
        writeItem(storage, kSoundKey, muted ? "off" : "on");
    },
    showBest(best) {
        const hidden = best === null;
        bestLine.textContent = hidden ? "" : `best ${best} · `;
        if (bestLine.hidden === hidden) return;
        bestLine.hidden = hidden;
        refit();
    },
};

// What the game needs and this browser lacks outright, asked without making
// anything: whether WebGL gives a context is for the game's own canvas to tell.
function missingFeature() {
    if (typeof WebAssembly !== "object" || typeof WebAssembly.instantiate !== "function") {
        return "WebAssembly";
    }
    if (typeof WebGLRenderingContext !== "function") return "WebGL";
    return null;
}

// The game's exports, under the names the rest of the page uses.
function engineOf(module) {
    return {
        launch: () => module._zelmur_launch() !== 0,
        pressKey: (key) => module._zelmur_press_key(key) !== 0,
        turnWheel: (notches) => module._zelmur_turn_wheel(notches),
        pressPointer: (x, y) => module._zelmur_press_pointer(x, y),
        movePointer: (x, y) => module._zelmur_move_pointer(x, y),
        releasePointer: () => module._zelmur_release_pointer(),
        state: () => module._zelmur_state(),
        setVisible: (visible) => module._zelmur_set_visible(visible ? 1 : 0),
        loseContext: () => module._zelmur_lose_context(),
        restoreContext: () => module._zelmur_restore_context() !== 0,
        resizePicture: () => module._zelmur_resize_picture(),
        padAxis: (pad, axis, position) => module._zelmur_pad_axis(pad, axis, position),
        padButton: (pad, button, down) => module._zelmur_pad_button(pad, button, down ? 1 : 0),
        losePad: (pad) => module._zelmur_lose_pad(pad),
        setMuted: (muted) => module._zelmur_set_muted(muted ? 1 : 0),
    };
}

async function start() {
    let game = null;
    const sounds = new GameSounds({ onStateChange: () => game?.follow() });
    const best = new BestScore({ storage, show: (score) => page.showBest(score) });
    // Begun first: the WebAssembly compiles while the page sets itself up.
    const missing = missingFeature();
    const starting = missing ? null : createZelmur({ sounds, best });
    const showPads = speakToInput(window, document.getElementById("help"), soundNote, () => refit());
    refit = keepCanvasFitted(window, canvas, document.getElementById("controls"));
    keepBufferAtScreenPixels(window, canvas, () => game?.resizePicture());
    if (missing) {
        page.showUnsupported(missing);
        return;
    }
    // Stored before the tab closes, however soon after the last new best.
    window.addEventListener("pagehide", () => best.flush());
    let module;
    try {
        module = await starting;
    } catch (error) {
        console.error("The game's WebAssembly did not start:", error);
        page.show("unsupported", "This browser could not start the game's WebAssembly.");
        return;
    }
    game = new BrowserGame({
        engine: engineOf(module),
        sounds,
        page,
        wakeLock: new ScreenWakeLock(navigator, document),
        muted: readItem(storage, kSoundKey) === "off",
    });
    page.showMuted(game.muted);
    if (!game.launch()) return;
    // The first frame is drawn: a standard user-timing mark, for measuring the load.
    performance.mark("zelmur-first-frame");
    // Fetched once the first frame is out, in time for the player's first gesture.
    sounds.load();
    followVisibility(document, window, game);
    recoverLostContext(canvas, game, page);
    listenForInput(window, canvas, game);
    offerFullscreen(document, document.getElementById("fullscreen"), () => touchOnly(window.matchMedia));
    ownButton(soundButton, () => game.toggleSound());
    soundButton.hidden = false;
    followGamepads(window, navigator, game, showPads);
    // The button shown, and its label changed in and out of full screen,
    // change the line under the canvas.
    refit();
    document.addEventListener("fullscreenchange", () => refit());
    keepForOffline(navigator, () => game.untouched(), () => location.reload(), afterLoading(window));
}

start();
