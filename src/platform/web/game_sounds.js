// The game's two effects and its music, played through Web Audio.

// By the numbers the game gives its effects: 0 the shot fired, 1 the shot caught.
const EFFECT_FILES = ["shot.ogg", "get.ogg"];
const MUSIC_FILE = "music.ogg";
// The desktop plays the effects at volume 50 of 100, and the music at full
// volume: the player's 100 % of each.
const EFFECT_GAIN = 0.5;
const MUSIC_GAIN = 1;

const ignore = () => {};

function fetchBytes(name) {
    return fetch(name).then((response) => {
        if (!response.ok) throw new Error(`${name}: ${response.status}`);
        return response.arrayBuffer();
    });
}

function newAudioContext() {
    const AudioContextClass = globalThis.AudioContext || globalThis.webkitAudioContext;
    return AudioContextClass ? new AudioContextClass() : null;
}

// Older browsers answer through callbacks only, newer ones through a promise
// as well, which rejects too: both end here, so no rejection goes unhandled.
function decode(context, bytes) {
    return new Promise((resolve, reject) => {
        const promise = context.decodeAudioData(bytes, resolve, reject);
        if (promise && promise.catch) promise.catch(reject);
    });
}

function stopVoice(voice) {
    if (!voice) return;
    try {
        voice.stop();
    } catch {
        // A voice that has ended or never started has nothing to stop.
    }
    voice.disconnect();
}

// States in which a context plays nothing until it is resumed: the browser's
// wait for a gesture, and WebKit's interruption (a phone call, the lock screen).
const WAITING_STATES = new Set(["suspended", "interrupted"]);

export class GameSounds {
    // `fetchFile(name)` resolves to a file's bytes; `makeContext()` gives a new
    // AudioContext, or null or an exception where there is none;
    // `onStateChange()` is called whenever the context's state changes.
    constructor({ fetchFile = fetchBytes, makeContext = newAudioContext, onStateChange = () => {} } = {}) {
        this.fetchFile = fetchFile;
        this.makeContext = makeContext;
        this.onStateChange = onStateChange;
        this.held = false;        // the game is paused or unseen: its sound waits
        this.unavailable = false; // no Web Audio here: the game plays silent
        this.files = new Map();    // name -> promise of its bytes, or of null
        this.decoding = new Map(); // name -> promise of its samples, or of null
        this.samples = new Map();  // name -> samples ready to play
        this.context = null;
        this.effectGain = null;
        this.musicGain = null;
        this.effectVoices = [];
        this.music = null;
        // The player's volumes, 0 to 1 each.
        this.musicVolume = 1;
        this.effectsVolume = 1;
    }

    // The player's volumes, 0 to 100 per cent each: heard at once, and by
    // every context made after.
    setVolumes(musicPercent, effectsPercent) {
        this.musicVolume = musicPercent / 100;
        this.effectsVolume = effectsPercent / 100;
        if (this.effectGain) this.effectGain.gain.value = EFFECT_GAIN * this.effectsVolume;
        if (this.musicGain) this.musicGain.gain.value = MUSIC_GAIN * this.musicVolume;
    }

    // Fetches the files at once; they are decoded when there is a context.
    load() {
        for (const name of [...EFFECT_FILES, MUSIC_FILE]) {
            // A file that is missing or unreadable leaves its sound silent.
            if (!this.files.has(name)) this.files.set(name, this.fetchFile(name).catch(() => null));
        }
    }

    // Called at every gesture of the player. The browser allows sound only
    // after a gesture, so the first one makes the context and starts the
    // music, and a later one wakes a context that the browser left waiting.
    unlock() {
        if (this.context) {
            if (!this.held && WAITING_STATES.has(this.context.state)) this.context.resume().catch(ignore);
            return;
        }
        let context = null;
        try {
            context = this.makeContext();
        } catch {
            // No Web Audio, or no output device: the game plays silent.
        }
        if (!context) {
            this.unavailable = true;
            return;
        }
        this.context = context;
        context.addEventListener?.("statechange", () => this.onStateChange());
        if (this.held) {
            context.suspend().catch(ignore);
        } else if (WAITING_STATES.has(context.state)) {
            context.resume().catch(ignore);
        }
        this.effectGain = context.createGain();
        this.effectGain.gain.value = EFFECT_GAIN * this.effectsVolume;
        this.effectGain.connect(context.destination);
        this.musicGain = context.createGain();
        this.musicGain.gain.value = MUSIC_GAIN * this.musicVolume;
        this.musicGain.connect(context.destination);
        this.load();
        for (const name of EFFECT_FILES) this.decodeOnce(name, context);
        this.decodeOnce(MUSIC_FILE, context).then(() => {
            if (this.context === context && !this.music) this.startMusic();
        });
    }

    // A paused or unseen game's sound stops where it is, every voice at once,
    // and goes on from there.
    hold(held) {
        if (held === this.held) return;
        this.held = held;
        const context = this.context;
        if (!context) return;
        try {
            const change = held ? context.suspend() : context.resume();
            Promise.resolve(change).catch(ignore);
        } catch {
            // A context that is closing has nothing left to stop or start.
        }
    }

    // Whether the music should play and cannot until the player taps or
    // presses a key: no context yet, or one that the browser keeps waiting.
    waitsForGesture() {
        if (this.held || this.unavailable) return false;
        return !this.context || WAITING_STATES.has(this.context.state);
    }

    // One voice per effect, as on the desktop: a new shot sound stops the one
    // before and starts again. The pitch is the playback rate, as SFML's is.
    play(effect, pitch) {
        const samples = this.samples.get(EFFECT_FILES[effect]);
        if (!this.context || !samples) return;
        try {
            stopVoice(this.effectVoices[effect]);
            const voice = this.context.createBufferSource();
            voice.buffer = samples;
            voice.playbackRate.value = pitch;
            voice.connect(this.effectGain);
            voice.start();
            this.effectVoices[effect] = voice;
        } catch (error) {
            // The game's frames call this: a sound that cannot play must not stop them.
            console.warn("A sound could not play:", error);
        }
    }

    // A new game after a game over hears the music from its start again.
    restartMusic() {
        if (!this.context) return;
        stopVoice(this.music);
        this.music = null;
        this.startMusic();
    }

    // Stops every sound and closes the context: a new game makes a new one.
    close() {
        const context = this.context;
        if (!context) return;
        for (const voice of this.effectVoices) stopVoice(voice);
        stopVoice(this.music);
        this.effectVoices = [];
        this.music = null;
        this.context = null;
        this.effectGain = null;
        this.musicGain = null;
        try {
            context.close().catch(ignore);
        } catch {
            // Closing was all that was left to do.
        }
    }

    startMusic() {
        const samples = this.samples.get(MUSIC_FILE);
        if (!samples) return;
        try {
            const music = this.context.createBufferSource();
            music.buffer = samples;
            music.loop = true;
            music.connect(this.musicGain);
            music.start();
            this.music = music;
        } catch (error) {
            console.warn("The music could not play:", error);
        }
    }

    // Decoded samples belong to no context, so every later context plays them.
    // A failed decoding is tried again with the next context.
    decodeOnce(name, context) {
        if (!this.decoding.has(name)) {
            const decoding = this.files
                .get(name)
                .then((bytes) => (bytes ? decode(context, bytes.slice(0)) : null))
                .catch(() => null)
                .then((samples) => {
                    if (samples) this.samples.set(name, samples);
                    else this.decoding.delete(name);
                    return samples;
                });
            this.decoding.set(name, decoding);
        }
        return this.decoding.get(name);
    }
}
