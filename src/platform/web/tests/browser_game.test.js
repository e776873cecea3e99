import assert from "node:assert/strict";
import { describe, it } from "node:test";

import { BrowserGame, Key, State } from "../browser_game.js";
import { PadAxis, PadButton } from "../page_gamepads.js";

// The game's WebAssembly, the sounds and the page, each recording its calls
// in one shared list, in order. What the game keeps in step with its state
// (the sound held, the screen kept on, the note about sound) is kept apart,
// as the latest value of each.
// `replay`: how the game takes a replay's bytes: {error} where they do not
// read, else `steps` answers of checkReplay (0 going on, 1 verified, -1
// refused with `why`).
function gameWith({ webgl = true, restores = true, muted = false, replay = { steps: [1] } } = {}) {
    const calls = [];
    const record = (name, result) => (...args) => {
        calls.push([name, ...args]);
        return result;
    };
    const now = { state: State.Title, waitsForGesture: false, endHeld: false };
    const kept = {};
    const keep = (name) => (value) => {
        kept[name] = value;
    };
    const engine = {
        launch: record("launch", webgl),
        pressKey: (key) => {
            calls.push(["pressKey", key]);
            return key !== Key.Escape;
        },
        turnWheel: record("turnWheel"),
        pressPointer: record("pressPointer"),
        movePointer: record("movePointer"),
        releasePointer: record("releasePointer"),
        setVisible: record("setVisible"),
        loseContext: record("loseContext"),
        restoreContext: record("restoreContext", restores),
        padAxis: record("padAxis"),
        padButton: record("padButton"),
        losePad: record("losePad"),
        setMuted: record("setMuted"),
        offerGameSoFar: record("offerGameSoFar"),
        readReplay: (bytes) => {
            calls.push(["readReplay", bytes.length]);
            return replay.error ? { error: replay.error } : { score: 10 };
        },
        checkReplay: (frames) => {
            calls.push(["checkReplay", frames]);
            return replay.steps.shift() ?? 1;
        },
        checkedFraction: () => 0.5,
        replayError: () => replay.why,
        watch: record("watch", webgl),
        state: () => now.state,
        endHeld: () => now.endHeld,
    };
    const sounds = {
        unlock: record("unlock"),
        close: record("close"),
        restartMusic: record("restartMusic"),
        hold: keep("held"),
        waitsForGesture: () => now.waitsForGesture,
    };
    const page = {
        showRunning: record("showRunning"),
        showEnded: record("showEnded"),
        showUnsupported: record("showUnsupported"),
        showSoundNote: keep("note"),
        showMuted: record("showMuted"),
        showPlaying: keep("playing"),
        showChecking: record("showChecking"),
        showWatching: record("showWatching"),
        showWatchControls: (watching, fast) => keep("watchControls")({ watching, fast }),
    };
    const wakeLock = { want: keep("screenOn") };
    // The page's next task at once: a check goes on as soon as it has let go.
    const game = new BrowserGame({ engine, sounds, page, wakeLock, muted, nextTask: (go) => go() });
    game.followPads({ want: keep("pads") });
    const since = (mark) => calls.slice(mark);
    return { game, calls, since, now, kept };
}

describe("launching", () => {
    it("shows the game running", () => {
        const { game, calls } = gameWith();
        assert.equal(game.launch(), true);
        assert.deepEqual(calls, [["launch"], ["setMuted", false], ["showRunning"]]);
    });

    it("says that WebGL is missing where the canvas has none, and takes no input", () => {
        const { game, calls } = gameWith({ webgl: false });
        assert.equal(game.launch(), false);
        assert.deepEqual(calls, [["launch"], ["showUnsupported", "WebGL"]]);
        const mark = calls.length;
        game.turnWheel(1);
        game.movePointer(1, 2);
        assert.deepEqual(calls.slice(mark), []);
    });
});

describe("titles", () => {
    it("begin at each launch, running, and come next at the end; a launch without WebGL begins none", () => {
        const titles = [];
        const { game } = gameWith();
        game.onTitle = () => titles.push(game.running);
        game.launch();
        game.pressKey(Key.Escape);
        game.pressKey(Key.Space);
        assert.deepEqual(titles, [true, false, true]);
        const without = gameWith({ webgl: false }).game;
        without.onTitle = () => titles.push("without WebGL");
        without.launch();
        assert.equal(titles.length, 3);
    });
});

describe("input while the game runs", () => {
    // Each input reaches the game; the gestures among them let sound start,
    // the wheel and a pointer's motion are no gestures to a browser.
    const cases = [
        { name: "Space", send: (game) => game.pressKey(Key.Space), reaches: ["pressKey", Key.Space], gesture: true },
        { name: "Left", send: (game) => game.pressKey(Key.Left), reaches: ["pressKey", Key.Left], gesture: true },
        { name: "the wheel", send: (game) => game.turnWheel(-1.5), reaches: ["turnWheel", -1.5], gesture: false },
        { name: "a press", send: (game) => game.pressPointer(10, 20), reaches: ["pressPointer", 10, 20], gesture: true },
        { name: "a motion", send: (game) => game.movePointer(30, 40), reaches: ["movePointer", 30, 40], gesture: false },
        { name: "a release", send: (game) => game.releasePointer(), reaches: ["releasePointer"], gesture: true },
    ];
    for (const { name, send, reaches, gesture } of cases) {
        it(`${name} reaches the game${gesture ? " and lets sound start" : ""}`, () => {
            const { game, calls, since } = gameWith();
            game.launch();
            const mark = calls.length;
            send(game);
            const made = since(mark);
            assert.deepEqual(made.filter(([call]) => call !== "unlock"), [reaches]);
            assert.equal(made.some(([call]) => call === "unlock"), gesture);
        });
    }
});

describe("Escape", () => {
    it("ends the game: every sound closed, the page says so, and no context is made just to be closed", () => {
        const { game, calls, since } = gameWith();
        game.launch();
        const mark = calls.length;
        game.pressKey(Key.Escape);
        assert.deepEqual(since(mark), [["pressKey", Key.Escape], ["close"], ["showEnded"]]);
        assert.equal(game.running, false);
    });

    it("leaves input with no game to reach, except what starts a new one", () => {
        const { game, calls, since } = gameWith();
        game.launch();
        game.pressKey(Key.Escape);
        const mark = calls.length;
        for (const key of [Key.Left, Key.Right, Key.Escape]) game.pressKey(key);
        game.turnWheel(1);
        game.movePointer(1, 1);
        game.releasePointer();
        game.gesture();
        assert.deepEqual(since(mark), []);
    });
});

describe("a new game after the end", () => {
    // Space and a click both launch it like a fresh start, with the music from
    // its start since they are gestures; neither reaches the new game, which
    // shows its title.
    const starters = [
        ["Space", (game) => game.pressKey(Key.Space)],
        ["a click", (game) => assert.equal(game.pressPointer(400, 300), false)],
    ];
    for (const [name, start] of starters) {
        it(`starts with ${name}`, () => {
            const { game, calls, since } = gameWith();
            game.launch();
            game.pressKey(Key.Escape);
            const mark = calls.length;
            start(game);
            assert.deepEqual(since(mark), [["launch"], ["setMuted", false], ["showRunning"], ["unlock"]]);
            assert.equal(game.running, true);
        });
    }

    it("does not start where WebGL has gone meanwhile", () => {
        const { game, calls, since } = gameWith();
        game.launch();
        game.pressKey(Key.Escape);
        game.engine.launch = () => false;
        const mark = calls.length;
        game.pressKey(Key.Space);
        assert.deepEqual(since(mark), [["showUnsupported", "WebGL"]]);
        assert.equal(game.running, false);
    });
});

describe("what follows the game's state", () => {
    // The sound goes on only where the game does, the screen stays on only
    // during play in sight, and the pads are listened for where one may be
    // in use (`pads`): in sight and not paused.
    const cases = [
        { state: State.Title, visible: true, held: false, screenOn: false, pads: true },
        { state: State.Title, visible: false, held: true, screenOn: false, pads: false },
        { state: State.Playing, visible: true, held: false, screenOn: true, pads: true },
        { state: State.Playing, visible: false, held: true, screenOn: false, pads: false },
        { state: State.Paused, visible: true, held: true, screenOn: false, pads: false },
        { state: State.Paused, visible: false, held: true, screenOn: false, pads: false },
        { state: State.Title, visible: true, muted: true, held: true, screenOn: false, pads: true },
        { state: State.Playing, visible: true, muted: true, held: true, screenOn: true, pads: true },
        { state: State.Watching, visible: true, held: false, screenOn: true, pads: true },
        { state: State.Watching, visible: false, held: true, screenOn: false, pads: false },
    ];
    for (const { state, visible, muted = false, held, screenOn, pads } of cases) {
        const name = `${Object.keys(State)[state]}, ${visible ? "in sight" : "hidden"}${muted ? ", muted" : ""}`;
        it(`${name}: sound ${held ? "held" : "going"}, screen ${screenOn ? "kept on" : "free"}, ` +
           `pads ${pads ? "" : "not "}listened for`, () => {
            const { game, now, kept } = gameWith({ muted });
            game.launch();
            now.state = state;
            game.setVisible(visible);
            assert.deepEqual([kept.held, kept.screenOn, kept.pads], [held, screenOn, pads]);
        });
    }

    it("follows a key that paused the game, and the key that resumed it", () => {
        const { game, now, kept } = gameWith();
        game.launch();
        now.state = State.Paused;
        game.pressKey(Key.Pause);
        assert.deepEqual([kept.held, kept.screenOn, kept.pads], [true, false, false]);
        now.state = State.Playing;
        game.pressPointer(1, 2);
        assert.deepEqual([kept.held, kept.screenOn, kept.pads], [false, true, true]);
    });

    // After the end a pad's button starts the next game, as Space does.
    it("listens for the pads after the end, from a paused game too, while the page is in sight", () => {
        const { game, now, kept } = gameWith();
        game.launch();
        now.state = State.Paused;
        game.pressKey(Key.Pause);
        assert.equal(kept.pads, false);
        game.pressKey(Key.Escape);
        assert.equal(kept.pads, true);
        game.setVisible(false);
        assert.equal(kept.pads, false);
        game.setVisible(true);
        assert.equal(kept.pads, true);
    });

    it("shows the note about sound while the music waits for a gesture", () => {
        const { game, now, kept } = gameWith();
        now.waitsForGesture = true;
        game.launch();
        assert.equal(kept.note, true);
        now.waitsForGesture = false;
        game.gesture();
        assert.equal(kept.note, false);
    });

    it("lets the screen go and hides the note at the end", () => {
        const { game, now, kept } = gameWith();
        now.waitsForGesture = true;
        game.launch();
        now.state = State.Playing;
        game.gesture();
        game.pressKey(Key.Escape);
        assert.deepEqual([kept.screenOn, kept.note], [false, false]);
    });
});

describe("the page out of sight and the lost picture", () => {
    it("tells the game when the page is hidden and seen again", () => {
        const { game, calls, since } = gameWith();
        game.launch();
        const mark = calls.length;
        game.setVisible(false);
        game.setVisible(true);
        assert.deepEqual(since(mark), [["setVisible", false], ["setVisible", true]]);
    });

    it("launches a game in a hidden page hidden", () => {
        const { game, calls } = gameWith();
        game.setVisible(false);
        game.launch();
        assert.deepEqual(calls, [["launch"], ["setVisible", false], ["setMuted", false], ["showRunning"]]);
    });

    it("passes a lost and a restored context to the game, and tells whether the picture came back", () => {
        for (const restores of [true, false]) {
            const { game, calls, since } = gameWith({ restores });
            game.launch();
            const mark = calls.length;
            game.loseContext();
            assert.equal(game.restoreContext(), restores);
            assert.deepEqual(since(mark), [["loseContext"], ["restoreContext"]]);
        }
    });

    it("has nothing to pass on after the end", () => {
        const { game, calls, since } = gameWith();
        game.launch();
        game.pressKey(Key.Escape);
        const mark = calls.length;
        game.setVisible(false);
        game.loseContext();
        assert.equal(game.restoreContext(), true);
        assert.deepEqual(since(mark), []);
    });
});

describe("the sound turned off and on", () => {
    it("holds every sound while muted, and tells the game and the page", () => {
        const { game, calls, since, now, kept } = gameWith();
        game.launch();
        now.state = State.Playing;
        const mark = calls.length;
        game.pressKey(Key.Mute);
        assert.deepEqual(since(mark).filter(([call]) => call !== "unlock"), [["showMuted", true], ["setMuted", true]]);
        assert.deepEqual([kept.held, kept.screenOn], [true, true]);
        const again = calls.length;
        game.toggleSound(); // the button
        assert.deepEqual(since(again).filter(([call]) => call !== "unlock"), [["showMuted", false], ["setMuted", false]]);
        assert.equal(kept.held, false);
    });

    it("holds the sound while a replay's end is on show, and lets it go once the player leaves it", () => {
        const { game, now, kept } = gameWith();
        now.endHeld = true;
        game.launch();
        assert.equal(kept.held, true);
        now.endHeld = false;
        game.pressKey(Key.Space);
        assert.equal(kept.held, false);
    });

    // The offline update reloads only a page the player has not touched.
    it("counts the sound button as the player's touch", () => {
        const { game } = gameWith();
        game.launch();
        game.toggleSound();
        assert.equal(game.untouched(), false);
    });

    it("keeps a paused game's sound held when the sound is turned on", () => {
        const { game, now, kept } = gameWith({ muted: true });
        game.launch();
        now.state = State.Paused;
        game.toggleSound();
        assert.equal(kept.held, true);
    });

    it("launches muted where the player chose so on an earlier visit", () => {
        const { game, calls, kept } = gameWith({ muted: true });
        game.launch();
        assert.deepEqual(calls, [["launch"], ["setMuted", true], ["showRunning"]]);
        assert.equal(kept.held, true);
    });

    it("passes the choice on to the next game", () => {
        const { game, calls, since } = gameWith();
        game.launch();
        game.pressKey(Key.Mute);
        game.pressKey(Key.Escape);
        const mark = calls.length;
        game.pressKey(Key.Space);
        assert.deepEqual(since(mark).slice(0, 2), [["launch"], ["setMuted", true]]);
    });

    it("takes M after the end without launching, and the next game has the choice", () => {
        const { game, calls, since } = gameWith();
        game.launch();
        game.pressKey(Key.Escape);
        let mark = calls.length;
        game.pressKey(Key.Mute);
        assert.deepEqual(since(mark), [["showMuted", true]]);
        assert.equal(game.running, false);
        game.pressKey(Key.Mute);
        game.pressKey(Key.Mute);
        mark = calls.length;
        game.pressKey(Key.Space);
        assert.deepEqual(since(mark).slice(0, 2), [["launch"], ["setMuted", true]]);
    });

    it("keeps M from the game's own keys", () => {
        const { game, calls } = gameWith();
        game.launch();
        game.pressKey(Key.Mute);
        assert.equal(calls.some(([call]) => call === "pressKey"), false);
        assert.equal(game.running, true);
    });
});

describe("pads", () => {
    it("reach the game while it runs; a button is a gesture, a stick is not", () => {
        const { game, calls, since, now, kept } = gameWith();
        game.launch();
        const mark = calls.length;
        game.moveAxis(1, PadAxis.Stick, -50);
        game.losePad(2);
        assert.deepEqual(since(mark), [["padAxis", 1, PadAxis.Stick, -50], ["losePad", 2]]);
        now.state = State.Paused; // Start paused the game
        const press = calls.length;
        game.holdButton(1, PadButton.Start, true);
        assert.deepEqual(since(press), [["padButton", 1, PadButton.Start, true], ["unlock"]]);
        assert.equal(kept.held, true);
        assert.equal(game.untouched(), false);
    });

    // Either button launches the new game, as Space does, and does not reach it.
    for (const [name, button] of [["A", PadButton.A], ["Start", PadButton.Start]]) {
        it(`${name} after the end launches a new game`, () => {
            const { game, calls, since } = gameWith();
            game.launch();
            game.pressKey(Key.Escape);
            const mark = calls.length;
            game.holdButton(0, button, true);
            assert.deepEqual(since(mark), [["launch"], ["setMuted", false], ["showRunning"], ["unlock"]]);
            assert.equal(game.running, true);
        });
    }

    const idle = [
        ["before the launch", (game) => game],
        [
            "after the end",
            (game) => {
                game.launch();
                game.pressKey(Key.Escape);
            },
        ],
    ];
    for (const [name, setUp] of idle) {
        it(`reach nothing ${name}, and a released button launches nothing`, () => {
            const { game, calls, since } = gameWith();
            setUp(game);
            const mark = calls.length;
            game.moveAxis(0, PadAxis.Stick, 100);
            game.holdButton(0, PadButton.A, false);
            game.losePad(0);
            assert.deepEqual(since(mark), []);
        });
    }
});

describe("a replay watched", () => {
    const bytes = new Uint8Array(40);
    const calledNames = (made) => made.map(([call]) => call);
    // Resolves to how the watch ended, or to "watching" while it goes on.
    const soFar = (watching) => Promise.race([watching, new Promise((go) => setImmediate(() => go("watching")))]);

    it("is checked a slice at a time, letting the page answer between, then played in place of the game", async () => {
        const { game, calls, since, now, kept } = gameWith({ replay: { steps: [0, 0, 1] } });
        game.launch();
        now.state = State.Playing;
        const mark = calls.length;
        const watching = game.watch(bytes, { gesture: true });
        now.state = State.Watching;
        assert.equal(await soFar(watching), "watching");
        // The game in play ends as by Escape, with no word of an end.
        assert.deepEqual(calledNames(since(mark)), [
            "pressKey", "unlock", "readReplay",
            "checkReplay", "showChecking", "checkReplay", "showChecking", "checkReplay",
            "watch", "setMuted", "restartMusic", "showWatching",
        ]);
        assert.deepEqual(since(mark)[0], ["pressKey", Key.Escape]);
        assert.deepEqual([game.running, kept.screenOn, kept.watchControls], [true, true, { watching: true, fast: false }]);
    });

    const refusals = [
        { name: "bytes that are no replay", replay: { error: "this is not a zelmur replay" }, why: "this is not a zelmur replay" },
        { name: "a replay that does not reach its digest", replay: { steps: [0, -1], why: "the replay does not reach its own digest" },
          why: "the replay does not reach its own digest" },
    ];
    for (const { name, replay, why } of refusals) {
        it(`refuses ${name}, saying why, and leaves the canvas to a launch`, async () => {
            const { game, calls } = gameWith({ replay });
            game.launch();
            assert.deepEqual(await game.watch(bytes), { refused: why });
            assert.equal(calls.some(([call]) => call === "watch"), false);
            assert.equal(game.running, false);
        });
    }

    it("stops its check at Escape, and takes no other key meanwhile", async () => {
        const { game, calls, since } = gameWith({ replay: { steps: [0, 0, 0, 0] } });
        let escaped = false;
        game.page.showChecking = () => {
            // Keys between two slices of the check.
            game.pressKey(Key.Space);
            game.pressPointer(1, 1);
            if (!escaped) game.pressKey(Key.Escape);
            escaped = true;
        };
        const mark = calls.length;
        assert.deepEqual(await game.watch(bytes), { left: true });
        assert.deepEqual(calledNames(since(mark)), ["readReplay", "checkReplay"]);
        assert.equal(game.running, false);
    });

    it("ends at Escape, at its end, or when another takes the canvas, each saying so", async () => {
        const ends = [
            ["Escape", (game) => game.pressKey(Key.Escape), { left: true }],
            ["its end", (game) => game.watchedToEnd({ score: 5, level: 2, asRecorded: true, error: "" }),
             { ended: { score: 5, level: 2, asRecorded: true, error: "" } }],
            ["another replay", (game) => game.watch(bytes), { replaced: true }],
        ];
        for (const [name, end, how] of ends) {
            const { game, calls, now, kept } = gameWith();
            const watching = game.watch(bytes);
            now.state = State.Watching;
            await soFar(watching);
            end(game);
            assert.deepEqual(await watching, how, name);
            assert.equal(kept.watchControls.watching, name === "another replay", name);
            // The end of a replay is no end of the page: the sound stays for what comes next.
            assert.equal(calls.some(([call]) => call === "close" || call === "showEnded"), false, name);
        }
    });

    it("is paused by a press, follows no pointer, and is told F with the button's label", async () => {
        const { game, calls, since, now, kept } = gameWith();
        game.watch(bytes);
        now.state = State.Watching;
        await soFar(Promise.resolve());
        const mark = calls.length;
        assert.equal(game.pressPointer(5, 6), false);
        game.pressKey(Key.Fast);
        assert.deepEqual(kept.watchControls, { watching: true, fast: true });
        game.pressKey(Key.Fast);
        assert.deepEqual(kept.watchControls, { watching: true, fast: false });
        assert.deepEqual(since(mark).filter(([call]) => call !== "unlock"),
                         [["pressPointer", 5, 6], ["pressKey", Key.Fast], ["pressKey", Key.Fast]]);
    });

    it("offers the game in play as far as it went when the page goes, and nothing else", async () => {
        const { game, calls, now } = gameWith();
        const offers = () => calls.filter(([call]) => call === "offerGameSoFar").length;
        game.offerGameSoFar();
        game.launch();
        now.state = State.Playing;
        game.offerGameSoFar();
        game.watch(bytes);
        await soFar(Promise.resolve());
        game.offerGameSoFar();
        assert.equal(offers(), 1);
    });
});
