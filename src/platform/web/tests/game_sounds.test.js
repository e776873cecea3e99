import assert from "node:assert/strict";
import { describe, it } from "node:test";

import { GameSounds } from "../game_sounds.js";
import { FakeAudioContext, goodFiles, serveFiles, settle } from "./fake_web_audio.js";

const SHOT = 0;
const CATCH = 1;

// Sounds over fake files and contexts; `contexts` lists every context made.
function soundsWith({ files = goodFiles, contextOptions = {}, makeContext, onStateChange } = {}) {
    const served = serveFiles(files);
    const contexts = [];
    const sounds = new GameSounds({
        fetchFile: served.fetchFile,
        onStateChange,
        makeContext:
            makeContext ??
            (() => {
                const context = new FakeAudioContext(contextOptions);
                contexts.push(context);
                return context;
            }),
    });
    sounds.load();
    return { sounds, contexts, requests: served.requests };
}

describe("sound before the first gesture", () => {
    it("makes no context and plays nothing, since the browser allows sound only after a gesture", async () => {
        const { sounds, contexts } = soundsWith();
        await settle();
        sounds.play(SHOT, 1);
        sounds.restartMusic();
        assert.equal(contexts.length, 0);
    });

    it("fetches the three files at once, so the first gesture need not wait for the network", () => {
        const { requests } = soundsWith();
        assert.deepEqual([...requests].sort(), ["get.ogg", "music.ogg", "shot.ogg"]);
    });
});

describe("the first gesture", () => {
    it("makes one context and starts the music looping at full volume", async () => {
        const { sounds, contexts } = soundsWith();
        sounds.unlock();
        sounds.unlock();
        await settle();
        assert.equal(contexts.length, 1);
        const [music] = contexts[0].voicesOf("music.ogg");
        assert.equal(contexts[0].voicesOf("music.ogg").length, 1);
        assert.ok(music.loop);
        assert.ok(music.audible);
        assert.equal(music.gainOnTheWay, 1);
    });

    it("wakes a context that the browser made suspended, at the next gesture too", async () => {
        const { sounds, contexts } = soundsWith({ contextOptions: { startSuspended: true } });
        sounds.unlock();
        assert.equal(contexts[0].resumes, 1);
        contexts[0].state = "suspended";
        sounds.unlock();
        assert.equal(contexts[0].resumes, 2);
        assert.equal(contexts.length, 1);
    });

    it("stays silent without an error where no context can be made", async () => {
        const cases = [
            ["no Web Audio", () => null],
            ["no output device", () => { throw new Error("NotSupportedError"); }],
        ];
        for (const [name, makeContext] of cases) {
            const { sounds } = soundsWith({ makeContext });
            assert.doesNotThrow(() => sounds.unlock(), name);
            await settle();
            assert.doesNotThrow(() => sounds.play(SHOT, 1.2), name);
            assert.doesNotThrow(() => sounds.restartMusic(), name);
            assert.doesNotThrow(() => sounds.close(), name);
        }
    });
});

describe("the effects", () => {
    it("play at half volume with the cue's pitch as their playback rate", async () => {
        const { sounds, contexts } = soundsWith();
        sounds.unlock();
        await settle();
        sounds.play(SHOT, 1.25);
        sounds.play(CATCH, 0.75);
        const [shot] = contexts[0].voicesOf("shot.ogg");
        const [caught] = contexts[0].voicesOf("get.ogg");
        assert.equal(shot.playbackRate.value, 1.25);
        assert.equal(caught.playbackRate.value, 0.75);
        for (const voice of [shot, caught]) {
            assert.ok(voice.audible);
            assert.equal(voice.gainOnTheWay, 0.5);
        }
    });

    it("have one voice each: a new shot sound cuts the last shot sound, not the catch", async () => {
        const { sounds, contexts } = soundsWith();
        sounds.unlock();
        await settle();
        sounds.play(CATCH, 1);
        sounds.play(SHOT, 1);
        sounds.play(SHOT, 1.1);
        const shots = contexts[0].voicesOf("shot.ogg");
        assert.deepEqual(shots.map((voice) => voice.audible), [false, true]);
        assert.ok(contexts[0].voicesOf("get.ogg")[0].audible);
    });

    it("never throw into the game's frame, even when the context refuses to play", async () => {
        const { sounds, contexts } = soundsWith();
        sounds.unlock();
        await settle();
        contexts[0].state = "closed"; // closed behind the game's back
        const warn = console.warn;
        console.warn = () => {};
        try {
            assert.doesNotThrow(() => sounds.play(SHOT, 1));
            assert.doesNotThrow(() => sounds.restartMusic());
        } finally {
            console.warn = warn;
        }
    });
});

describe("a file that cannot be played", () => {
    // Each case leaves one sound silent and the others playing, without an
    // unhandled rejection (which would fail this test run).
    const cases = [
        { name: "missing music", files: { "shot.ogg": "shot.ogg", "get.ogg": "get.ogg" }, silent: "music.ogg" },
        { name: "garbled music", files: { ...goodFiles, "music.ogg": "garbled" }, silent: "music.ogg" },
        { name: "missing shot", files: { "get.ogg": "get.ogg", "music.ogg": "music.ogg" }, silent: "shot.ogg" },
        { name: "garbled catch", files: { ...goodFiles, "get.ogg": "garbled" }, silent: "get.ogg" },
        {
            name: "garbled catch, decoded through callbacks only",
            files: { ...goodFiles, "get.ogg": "garbled" },
            silent: "get.ogg",
            contextOptions: { decodeThroughCallbacksOnly: true },
        },
    ];
    for (const { name, files, silent, contextOptions } of cases) {
        it(`${name}: only that sound is silent`, async () => {
            const { sounds, contexts } = soundsWith({ files, contextOptions });
            sounds.unlock();
            await settle();
            sounds.play(SHOT, 1);
            sounds.play(CATCH, 1);
            for (const file of ["shot.ogg", "get.ogg", "music.ogg"]) {
                const heard = contexts[0].voicesOf(file).some((voice) => voice.audible);
                assert.equal(heard, file !== silent, file);
            }
        });
    }
});

describe("the music after a game over", () => {
    it("starts again from its start, with one voice", async () => {
        const { sounds, contexts } = soundsWith();
        sounds.unlock();
        await settle();
        sounds.restartMusic();
        const music = contexts[0].voicesOf("music.ogg");
        assert.equal(music.length, 2);
        assert.deepEqual(music.map((voice) => voice.audible), [false, true]);
        assert.ok(music[1].loop);
    });

    it("starts once when the game is over before the music is decoded", async () => {
        const { sounds, contexts } = soundsWith();
        sounds.unlock();
        sounds.restartMusic();
        await settle();
        assert.equal(contexts[0].voicesOf("music.ogg").filter((voice) => voice.audible).length, 1);
    });
});

describe("closing, when the player ends the game", () => {
    it("stops every sound and closes the context", async () => {
        const { sounds, contexts } = soundsWith();
        sounds.unlock();
        await settle();
        sounds.play(SHOT, 1);
        sounds.play(CATCH, 1);
        sounds.close();
        assert.equal(contexts[0].state, "closed");
        assert.ok(contexts[0].sources.every((voice) => !voice.audible));
        sounds.play(SHOT, 1);
        assert.equal(contexts[0].voicesOf("shot.ogg").length, 1);
    });

    it("leaves the next gesture a new context with the music from its start, without fetching again", async () => {
        const { sounds, contexts, requests } = soundsWith();
        sounds.unlock();
        await settle();
        sounds.close();
        sounds.unlock();
        await settle();
        assert.equal(contexts.length, 2);
        assert.equal(contexts[1].state, "running");
        assert.equal(contexts[1].voicesOf("music.ogg").filter((voice) => voice.audible).length, 1);
        sounds.play(SHOT, 1);
        assert.ok(contexts[1].voicesOf("shot.ogg")[0].audible);
        assert.equal(requests.length, 3);
    });

    it("before the files were decoded: the next context decodes them and plays", async () => {
        const { sounds, contexts } = soundsWith();
        sounds.unlock();
        sounds.close(); // decoding on a closed context fails
        await settle();
        sounds.unlock();
        await settle();
        sounds.play(SHOT, 1);
        assert.ok(contexts[1].voicesOf("shot.ogg")[0].audible);
        assert.equal(contexts[1].voicesOf("music.ogg").filter((voice) => voice.audible).length, 1);
    });
});

describe("a paused or unseen game's sound", () => {
    it("stops every voice where it is and goes on from there, once per change", async () => {
        const { sounds, contexts } = soundsWith();
        sounds.unlock();
        await settle();
        const [context] = contexts;
        sounds.hold(true);
        sounds.hold(true);
        assert.deepEqual([context.state, context.suspends], ["suspended", 1]);
        sounds.hold(false);
        sounds.hold(false);
        assert.deepEqual([context.state, context.resumes], ["running", 1]);
        assert.equal(context.voicesOf("music.ogg").length, 1, "the same music goes on, not a new one");
    });

    it("is not woken by a gesture that does not resume the game", async () => {
        const { sounds, contexts } = soundsWith();
        sounds.unlock();
        await settle();
        sounds.hold(true);
        const resumes = contexts[0].resumes;
        sounds.unlock();
        assert.deepEqual([contexts[0].state, contexts[0].resumes], ["suspended", resumes]);
    });

    it("starts held where the first gesture comes while the game waits", async () => {
        const { sounds, contexts } = soundsWith();
        sounds.hold(true);
        sounds.unlock();
        await settle();
        assert.equal(contexts[0].state, "suspended");
        sounds.hold(false);
        assert.equal(contexts[0].state, "running");
    });
});

describe("sound the browser interrupts", () => {
    // WebKit interrupts a context for a phone call or the lock screen; a
    // browser may also leave one suspended. The next gesture wakes it.
    for (const state of ["interrupted", "suspended"]) {
        it(`wakes a context left ${state} at the next gesture`, async () => {
            const changes = [];
            const { sounds, contexts } = soundsWith({ onStateChange: () => changes.push(contexts[0].state) });
            sounds.unlock();
            await settle();
            contexts[0].becomes(state);
            assert.deepEqual(changes, [state]);
            sounds.unlock();
            assert.equal(contexts[0].state, "running");
        });
    }

    it("says when the music waits for a gesture", async () => {
        const { sounds, contexts } = soundsWith();
        assert.equal(sounds.waitsForGesture(), true, "before the first gesture");
        sounds.unlock();
        await settle();
        assert.equal(sounds.waitsForGesture(), false, "playing");
        contexts[0].becomes("interrupted");
        assert.equal(sounds.waitsForGesture(), true, "interrupted");
        sounds.hold(true);
        assert.equal(sounds.waitsForGesture(), false, "the game paused: the music should not play");
    });

    it("never asks for a gesture where there is no Web Audio", () => {
        const { sounds } = soundsWith({ makeContext: () => null });
        sounds.unlock();
        assert.equal(sounds.waitsForGesture(), false);
    });
});
