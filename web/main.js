// The page: checks what the game needs, starts it, and says what is going on.

import { BrowserGame, Key, State } from "./browser_game.js";
import { GameSounds } from "./game_sounds.js";
import { recoverLostContext } from "./page_context.js";
import { Announcer, canvasName, gameOverLine } from "./page_announcer.js";
import { BestScore } from "./page_best_score.js";
import { BoardView } from "./page_board.js";
import { fastButtonLabel, followTouchOnly, ownButton, soundButtonLabel, speakToInput, touchOnly } from "./page_controls.js";
import { offerFullscreen } from "./page_fullscreen.js";
import { listenForInput } from "./page_input.js";
import { keepCanvasFitted } from "./page_layout.js";
import { keepBufferAtScreenPixels } from "./page_resolution.js";
import { base64urlOf, bytesOfBase64url, forgetReplayInAddress, linkToReplay, replayInAddress } from "./page_replay_link.js";
import { ownField, shareLink } from "./page_share.js";
import { followGamepads } from "./page_gamepads.js";
import { followVisibility } from "./page_lifecycle.js";
import { afterLoading, keepForOffline } from "./page_offline.js";
import { findBoard, ScoresBoard } from "./page_scores.js";
import { ScoresApi } from "./page_scores_api.js";
import { PageSettings } from "./page_settings.js";
import { readItem, siteStorage, writeItem } from "./page_storage.js";
import { ScreenWakeLock } from "./page_wake_lock.js";
import createZelmur from "./zelmur.js";

const canvas = document.getElementById("game");
const message = document.getElementById("message");
const soundNote = document.getElementById("sound-note");
const soundButton = document.getElementById("sound");
const settingsButton = document.getElementById("settings");
const bestLine = document.getElementById("best");
const watchButton = document.getElementById("watch");
const shareButton = document.getElementById("share");
const replayNote = document.getElementById("replay-note");
const shareField = document.getElementById("share-link");
const fastButton = document.getElementById("replay-fast");
const stopButton = document.getElementById("replay-stop");
const storage = siteStorage(window);
// What a screen reader hears of the game: the canvas's name and one live region.
const announcer = new Announcer(document.getElementById("announcer"));
// The player's choice of sound, kept across visits.
const kSoundKey = "zelmur-sound";
let refit = () => {};
let showWatchHelp = () => {};
// The board of best games, once the page's server has answered with one.
let scores = null;
// Where play stands, for the canvas's name: the game's state (a State)
// where the page shows the game, and the score of the game just over while
// its title shows it.
let playState = () => null;
let overScore = null;
// What the canvas shows over the title: the settings, or a replay's end
// (with the replay's score).
let settingsShown = () => false;
let endHeld = () => false;
let watchedScore = null;

// The canvas says what it shows, in the page's state and the game's
// (`title`: the game is known to show its title, as at its game over).
function nameCanvas(title = false) {
    const shown = document.body.dataset.state;
    let state = shown;
    if (shown === "running") {
        const now = title ? State.Title : playState();
        state = now === State.Playing ? "playing" : now === State.Paused ? "paused" : "title";
        if (state === "title" && !title && settingsShown()) state = "settings";
        else if (state === "title" && !title && endHeld()) state = "replay-end";
    }
    const problem = shown === "unsupported" || shown === "context-lost" ? message.textContent : "";
    const name = canvasName({ state, score: state === "replay-end" ? watchedScore : overScore, problem });
    if (canvas.getAttribute("aria-label") !== name) canvas.setAttribute("aria-label", name);
}

const page = {
    show(state, text) {
        document.body.dataset.state = state;
        message.textContent = text;
        message.hidden = text === "";
        scores?.pageShows(state);
        nameCanvas();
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
    // The game asks for it after anything that may have paused, resumed or
    // started play: the canvas's name follows there too.
    showSoundNote(waiting) {
        nameCanvas();
        if (soundNote.hidden === !waiting) return;
        soundNote.hidden = !waiting;
        refit();
    },
    showMuted(muted) {
        soundButton.textContent = soundButtonLabel(muted);
        writeItem(storage, kSoundKey, muted ? "off" : "on");
    },
    // Play has started: what the line said of replays is over, and the
    // title's game over.
    showPlaying() {
        overScore = null;
        if (!replayNote.hidden || !shareField.hidden) this.showReplayNote("");
        scores?.playStarts();
    },
    showChecking(fraction) {
        this.show("checking", `Checking the replay… ${Math.floor(fraction * 100)} %`);
    },
    showWatching() {
        this.show("watching", "");
    },
    // The frames of the replay watched so far.
    showReplayProgress(frames) {
        canvas.dataset.replayFrame = String(frames);
    },
    // One line under the canvas about a replay: why one cannot be watched,
    // how one ended, where its link went.
    showReplayNote(text) {
        announcer.say(text);
        replayNote.textContent = text;
        replayNote.hidden = text === "";
        if (text === "") shareField.hidden = true;
        refit();
    },
    // A replay's own controls while it is watched, for a finger as for keys.
    showWatchControls(watching, fast) {
        fastButton.textContent = fastButtonLabel(fast);
        if (fastButton.hidden === !watching) return;
        fastButton.hidden = stopButton.hidden = !watching;
        showWatchHelp(watching);
        refit();
    },
    // The buttons of the best game's replay, where one is kept.
    showReplayKept(kept) {
        if (watchButton.hidden === !kept) return;
        watchButton.hidden = shareButton.hidden = !kept;
        refit();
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

// Hands a text (a key's name, a stored settings text) to the game through
// its room for one: `use(length)` once it is there; null where it is too large.
function withText(module, text, use) {
    const bytes = new TextEncoder().encode(text);
    const room = module._zelmur_settings_room(bytes.length);
    if (room === 0) return null;
    // Read after the room is made, which may have grown the memory.
    module.HEAPU8.set(bytes, room);
    return use(bytes.length);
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
        endHeld: () => module._zelmur_end_held() !== 0,
        setVisible: (visible) => module._zelmur_set_visible(visible ? 1 : 0),
        loseContext: () => module._zelmur_lose_context(),
        restoreContext: () => module._zelmur_restore_context() !== 0,
        resizePicture: () => module._zelmur_resize_picture(),
        padAxis: (pad, axis, position) => module._zelmur_pad_axis(pad, axis, position),
        padButton: (pad, button, down) => module._zelmur_pad_button(pad, button, down ? 1 : 0),
        losePad: (pad) => module._zelmur_lose_pad(pad),
        setMuted: (muted) => module._zelmur_set_muted(muted ? 1 : 0),
        // The title speaks of taps where the screen is only touched.
        setTitleWords: (taps) => module._zelmur_set_title_words(taps ? 1 : 0),
        offerGameSoFar: () => module._zelmur_offer_game_so_far(),
        largestReplay: module._zelmur_largest_replay(),
        // {score} of a replay's bytes, or {error} where they are none.
        readReplay(bytes) {
            const room = module._zelmur_replay_room(bytes.length);
            if (bytes.length > 0) {
                if (room === 0) return { error: "the replay is larger than a day of play" };
                // Read after the room is made, which may have grown the memory.
                module.HEAPU8.set(bytes, room);
            }
            const score = module._zelmur_read_replay();
            return score < 0 ? { error: this.replayError() } : { score };
        },
        checkReplay: (frames) => module._zelmur_check_replay(frames),
        checkedFraction: () => module._zelmur_replay_checked_frames() / Math.max(1, module._zelmur_replay_frames()),
        replayError: () => module.UTF8ToString(module._zelmur_replay_error()),
        watch: () => module._zelmur_watch() !== 0,
        // Whether the title that waits starts over from the board's seed.
        rankFrom: (seed) => module._zelmur_rank_from(seed) !== 0,
        // The player's settings and their screen (page_settings.js).
        readSettings: (text) =>
            withText(module, text, (length) => module.UTF8ToString(module._zelmur_settings_read(length))) ??
            "larger than a settings text can be",
        settingsText: () => module.UTF8ToString(module._zelmur_settings_text()),
        actionOf: (name) => withText(module, name, (length) => module._zelmur_settings_action_of(length)) ?? -1,
        musicVolume: () => module._zelmur_settings_music(),
        effectsVolume: () => module._zelmur_settings_effects(),
        openSettings: () => module._zelmur_settings_open(),
        settingsOpen: () => module._zelmur_settings_is_open() !== 0,
        settingsKey: (name) => withText(module, name, (length) => module._zelmur_settings_key(length)),
        settingsPress: (x, y) => module._zelmur_settings_press(x, y),
        settingsTakeChanged: () => module._zelmur_settings_take_changed() !== 0,
        settingsVolume: (steps) => module._zelmur_settings_volume(steps),
        settingsActivate: () => module._zelmur_settings_activate(),
        settingsBack: () => module._zelmur_settings_back(),
    };
}

// What a replay watched from a link, or the best game's, says when it ends.
const kFromLink = { name: "This link's replay", link: true };
const kBestGame = { name: "The best game's replay", best: true, gesture: true };
const fromBoard = (name) => ({ name: `${name}'s game`, gesture: true });

function noteAfter(end, source) {
    if (end.refused) return `${source.name} cannot be watched: ${end.refused}.`;
    if (!end.ended) return "";
    const { score, level, asRecorded, error } = end.ended;
    const how = asRecorded ? "as recorded" : `not as recorded (${error})`;
    return `The replay has ended: ${score} points at level ${level}, ${how}. Space or a click goes on.`;
}

async function start() {
    let game = null;
    const sounds = new GameSounds({ onStateChange: () => game?.follow() });
    const best = new BestScore({
        storage,
        show: (score) => page.showBest(score),
        showReplay: (kept) => page.showReplayKept(kept),
    });
    // The best before the game in play: a game over above it is a new best.
    let bestBefore = best.best;
    // The game hands over the replay of each game that ends, and of a replay
    // watched, how it ended.
    const replays = {
        ended: (bytes, score, how) => {
            if (how.gameOver) {
                announcer.say(gameOverLine(score, bestBefore));
                overScore = score;
                nameCanvas(true);
            }
            const text = base64urlOf(bytes);
            best.offerReplay(text, score);
            bestBefore = best.best;
            scores?.gameEnded(text, score, how);
        },
        progress: (frames) => page.showReplayProgress(frames),
        watched: (score, level, asRecorded, error) => {
            watchedScore = error ? null : score;
            game?.watchedToEnd({ score, level, asRecorded, error });
        },
    };
    // Begun first: the WebAssembly compiles while the page sets itself up,
    // and the page's server is asked whether it keeps a board.
    const missing = missingFeature();
    const api = new ScoresApi({ fetch: (...args) => window.fetch(...args) });
    const boardFound = missing ? null : findBoard(api);
    // The game tells of each frame it shows; the drawing buffer follows the pace.
    let buffer = null;
    const frames = { frameShown: (play, continues) => buffer?.frameShown(play, continues) };
    const starting = missing ? null : createZelmur({ sounds, best, replays, frames });
    const speech = speakToInput(window, document.getElementById("help"), soundNote, () => refit());
    showWatchHelp = speech.showWatching;
    refit = keepCanvasFitted(window, canvas, document.getElementById("controls"));
    buffer = keepBufferAtScreenPixels(window, canvas, () => game?.resizePicture());
    if (missing) {
        page.showUnsupported(missing);
        return;
    }
    // Stored before the tab closes, however soon after the last new best,
    // with the game in play as far as it went.
    window.addEventListener("pagehide", () => {
        game?.offerGameSoFar();
        best.flush();
    });
    let module;
    try {
        module = await starting;
    } catch (error) {
        console.error("The game's WebAssembly did not start:", error);
        page.show("unsupported", "This browser could not start the game's WebAssembly.");
        return;
    }
    const engine = engineOf(module);
    const bytesOf = (text) => bytesOfBase64url(text, engine.largestReplay);
    best.keepStoredReplay((text) => {
        const { bytes } = bytesOf(text);
        return bytes ? engine.readReplay(bytes).score ?? null : null;
    });
    game = new BrowserGame({
        engine,
        sounds,
        page,
        wakeLock: new ScreenWakeLock(navigator, document),
        muted: readItem(storage, kSoundKey) === "off",
        onTitle: () => {
            bestBefore = best.best;
            overScore = null;
            scores?.titleBegins();
        },
    });
    playState = () => (game.running ? engine.state() : null);
    endHeld = () => game.running && engine.endHeld();
    // Before the first title is drawn, and whenever a mouse comes or goes.
    followTouchOnly(window, engine.setTitleWords);
    page.showMuted(game.muted);
    if (!game.launch()) return;
    // A replay watched in place of the game; then the title, as at a launch.
    const watchThenPlay = async (text, source) => {
        const { bytes, error } = bytesOf(text);
        const end = error ? { refused: error } : await game.watch(bytes, { gesture: source.gesture });
        if (end.replaced) return;
        if (source.link) forgetReplayInAddress(location, history);
        if (source.best && end.refused) best.dropReplay();
        if (end.refused && game.running) game.stop();
        game.launch();
        page.showReplayNote(noteAfter(end, source));
    };
    // Where the page's server keeps a board, it is shown and played for.
    boardFound.then((games) => {
        if (games === null) return;
        const view = new BoardView(document, {
            onWatch: (id, name) => scores.watchGame(id, name),
            onSubmit: (name) => scores.submit(name),
            announce: (text) => announcer.say(text),
        });
        scores = new ScoresBoard({
            api,
            view,
            storage,
            rankFrom: engine.rankFrom,
            titleWaits: () => game.running && game.watching === null && engine.state() === State.Title,
            watch: (text, name) => watchThenPlay(text, fromBoard(name)),
        });
        scores.begin(games);
    });
    const watchLink = () => {
        const text = replayInAddress(location);
        if (text !== null) watchThenPlay(text, kFromLink);
    };
    ownButton(watchButton, () => {
        // A game in play ends first, and may be the best.
        game.stop();
        if (best.replay !== null) watchThenPlay(best.replay, kBestGame);
    });
    ownButton(shareButton, () => {
        if (best.replay === null) return;
        const link = linkToReplay(location, best.replay);
        shareLink(link, { clipboard: navigator.clipboard, field: shareField, say: (text) => page.showReplayNote(text) });
    });
    ownField(shareField);
    ownButton(fastButton, () => game.pressKey(Key.Fast));
    ownButton(stopButton, () => game.pressKey(Key.Escape));
    // The first frame is drawn: a standard user-timing mark, for measuring the load.
    performance.mark("zelmur-first-frame");
    // Fetched once the first frame is out, in time for the player's first gesture.
    sounds.load();
    followVisibility(document, window, game);
    recoverLostContext(canvas, game, page);
    const settings = new PageSettings({
        engine,
        storage,
        sounds,
        onTitle: () => game.running && game.watching === null && engine.state() === State.Title,
        onScreen: () => nameCanvas(),
    });
    settingsShown = () => engine.settingsOpen();
    listenForInput(window, canvas, game, settings);
    ownButton(settingsButton, () => settings.openFromTitle());
    settingsButton.hidden = false;
    offerFullscreen(document, document.getElementById("fullscreen"), () => touchOnly(window.matchMedia));
    ownButton(soundButton, () => game.toggleSound());
    soundButton.hidden = false;
    game.followPads(followGamepads(window, navigator, settings.padsFor(game), speech.showPads));
    // The button shown, and its label changed in and out of full screen,
    // change the line under the canvas.
    refit();
    document.addEventListener("fullscreenchange", () => refit());
    keepForOffline(navigator, () => game.untouched(), () => location.reload(), afterLoading(window));
    // A link with a replay plays it at once, and so does one opened in this tab later.
    window.addEventListener("hashchange", watchLink);
    watchLink();
}

start();
