// A Web Audio stand-in that records what the game's sounds do with it.
// Files are "decoded" from their text: "garbled" fails, anything else works.

class FakeNode {
    constructor(context) {
        this.context = context;
        this.outputs = [];
    }
    connect(target) {
        this.outputs.push(target);
    }
    disconnect() {
        this.outputs = [];
    }
}

class FakeSource extends FakeNode {
    constructor(context) {
        super(context);
        this.buffer = null;
        this.loop = false;
        this.playbackRate = { value: 1 };
        this.started = false;
        this.stopped = false;
    }
    start() {
        if (this.context.state === "closed") throw new Error("InvalidStateError: context closed");
        this.started = true;
    }
    stop() {
        if (!this.started) throw new Error("InvalidStateError: never started");
        this.stopped = true;
    }
    // Where this voice is heard: the gain it goes through, then the output.
    get gainOnTheWay() {
        const gains = this.outputs.filter((node) => node.gain);
        return gains.length ? gains[0].gain.value : 1;
    }
    get audible() {
        const reaches = (node) => node === this.context.destination || node.outputs?.some(reaches);
        return this.started && !this.stopped && this.outputs.some(reaches);
    }
}

export class FakeAudioContext {
    constructor({ startSuspended = false, decodeThroughCallbacksOnly = false } = {}) {
        this.state = startSuspended ? "suspended" : "running";
        this.decodeThroughCallbacksOnly = decodeThroughCallbacksOnly;
        this.destination = new FakeNode(this);
        this.sources = [];
        this.resumes = 0;
        this.suspends = 0;
        this.stateListeners = [];
    }
    addEventListener(type, listener) {
        if (type === "statechange") this.stateListeners.push(listener);
    }
    // The browser changes the state on its own (WebKit's "interrupted").
    becomes(state) {
        this.state = state;
        for (const listener of this.stateListeners) listener();
    }
    suspend() {
        this.suspends += 1;
        this.state = "suspended";
        return Promise.resolve();
    }
    createGain() {
        const gain = new FakeNode(this);
        gain.gain = { value: 1 };
        return gain;
    }
    createBufferSource() {
        const source = new FakeSource(this);
        this.sources.push(source);
        return source;
    }
    decodeAudioData(bytes, onDecoded, onFailed) {
        const text = new TextDecoder().decode(bytes);
        // Later than the call, but before any timer: settle() sees it done.
        const work = Promise.resolve().then(() => {
            if (this.state === "closed" || text === "garbled") throw new Error("EncodingError");
            return { decodedFrom: text };
        });
        work.then(onDecoded, onFailed);
        if (this.decodeThroughCallbacksOnly) return undefined;
        // As in browsers, the promise returned is apart from the callbacks:
        // a failure left uncaught on it is an unhandled rejection.
        return work.then((samples) => samples);
    }
    resume() {
        this.resumes += 1;
        this.state = "running";
        return Promise.resolve();
    }
    close() {
        this.state = "closed";
        return Promise.resolve();
    }
    // The voices of a file that have been heard, oldest first.
    voicesOf(file) {
        return this.sources.filter((source) => source.buffer?.decodedFrom === file);
    }
}

// Files served from a table of name -> text; a name missing from it is a 404.
export function serveFiles(files) {
    const requests = [];
    const fetchFile = (name) => {
        requests.push(name);
        if (!(name in files)) return Promise.reject(new Error(`${name}: 404`));
        return Promise.resolve(new TextEncoder().encode(files[name]).buffer);
    };
    return { fetchFile, requests };
}

export const goodFiles = { "shot.ogg": "shot.ogg", "get.ogg": "get.ogg", "music.ogg": "music.ogg" };

// Lets every pending fetch, decoding and promise run: they all settle
// within the current turn, before a timer can fire.
export function settle() {
    return new Promise((resolve) => setTimeout(resolve, 0));
}
