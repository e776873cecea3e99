import assert from "node:assert/strict";
import { describe, it } from "node:test";

import { Key } from "../browser_game.js";
import { GameSounds } from "../game_sounds.js";
import { playKeyOf } from "../page_input.js";
import { Action, kSettingsKey, PageSettings, settingsKeyName } from "../page_settings.js";
import { FakeAudioContext, goodFiles, serveFiles, settle } from "./fake_web_audio.js";

// The game's side of the settings, as far as the page sees it: a text that
// reads or not, keys by name, and a change to take.
function fakeEngine({ error = "", keys = { left: 0, right: 1, space: 2, p: 3, m: 4 } } = {}) {
    const engine = {
        read: [],
        open: false,
        changed: false,
        music: 100,
        effects: 100,
        keys: { ...keys },
        readSettings(text) {
            engine.read.push(text);
            return error;
        },
        settingsText: () => `zelmur settings 1\nmusic = ${engine.music}\n`,
        actionOf: (name) => engine.keys[name] ?? -1,
        musicVolume: () => engine.music,
        effectsVolume: () => engine.effects,
        openSettings: () => {
            engine.open = true;
        },
        settingsOpen: () => engine.open,
        // Left gives the music a tenth less, as the screen does on its row.
        settingsKey(name) {
            if (name === "left") {
                engine.music -= 10;
                engine.changed = true;
            }
            if (name === "escape") engine.open = false;
        },
        settingsPress() {},
        asked: [],
        settingsVolume(steps) {
            engine.asked.push(`volume ${steps}`);
        },
        settingsActivate() {
            engine.asked.push("activate");
        },
        settingsBack() {
            engine.asked.push("back");
            engine.open = false;
        },
        settingsTakeChanged() {
            const changed = engine.changed;
            engine.changed = false;
            return changed;
        },
    };
    return engine;
}

function storageWith(items = {}) {
    const kept = new Map(Object.entries(items));
    return { kept, getItem: (key) => kept.get(key) ?? null, setItem: (key, text) => kept.set(key, text) };
}

function quietSounds() {
    const heard = [];
    return { heard, setVolumes: (music, effects) => heard.push([music, effects]) };
}

describe("a key's name in the settings", () => {
    const cases = [
        [{ key: "a", code: "KeyA" }, "a"],
        [{ key: "A", code: "KeyA" }, "a"],
        [{ key: "7", code: "Digit7" }, "7"],
        [{ key: "ArrowLeft", code: "ArrowLeft" }, "left"],
        [{ key: "Left", code: "" }, "left"],
        [{ key: " ", code: "Space" }, "space"],
        [{ key: "Enter", code: "Enter" }, "enter"],
        [{ key: "PageDown", code: "PageDown" }, "pagedown"],
        [{ key: "Escape", code: "Escape" }, "escape"],
        // A Cyrillic keyboard's letter is taken by its place.
        [{ key: "ф", code: "KeyA" }, "a"],
        // A sign is no key of the settings, wherever it is (AZERTY's comma where QWERTY has M).
        [{ key: ",", code: "KeyM" }, ""],
        [{ key: "F5", code: "F5" }, ""],
        [{ key: "Shift", code: "ShiftLeft" }, ""],
    ];
    for (const [event, name] of cases) {
        it(`is "${name}" for ${JSON.stringify(event)}`, () => assert.equal(settingsKeyName(event), name));
    }
});

describe("the keys of play", () => {
    it("are the player's, with Escape and F always the same", () => {
        const engine = fakeEngine({ keys: { a: Action.Left, d: Action.Right, q: Action.Mute } });
        const settings = new PageSettings({ engine, storage: null, sounds: quietSounds() });
        assert.equal(playKeyOf({ key: "a", code: "KeyA" }, settings), Key.Left);
        assert.equal(playKeyOf({ key: "d", code: "KeyD" }, settings), Key.Right);
        assert.equal(playKeyOf({ key: "q", code: "KeyQ" }, settings), Key.Mute);
        assert.equal(playKeyOf({ key: "ArrowLeft", code: "ArrowLeft" }, settings), null);
        assert.equal(playKeyOf({ key: "Escape", code: "Escape" }, settings), Key.Escape);
        assert.equal(playKeyOf({ key: "f", code: "KeyF" }, settings), Key.Fast);
    });
});

describe("the settings kept in the browser", () => {
    it("are read by the game at the start, and their volumes heard", () => {
        const engine = fakeEngine();
        engine.music = 40;
        const sounds = quietSounds();
        new PageSettings({ engine, storage: storageWith({ [kSettingsKey]: "kept text" }), sounds });
        assert.deepEqual(engine.read, ["kept text"]);
        assert.deepEqual(sounds.heard, [[40, 100]]);
    });

    it("that do not read are told in one line, and the defaults used", () => {
        const warnings = [];
        new PageSettings({
            engine: fakeEngine({ error: "line 2: no '=' in it" }),
            storage: storageWith({ [kSettingsKey]: "zelmur settings 1\nleft a\n" }),
            sounds: quietSounds(),
            warn: (line) => warnings.push(line),
        });
        assert.deepEqual(warnings, [
            "zelmur: the settings kept in this browser do not read (line 2: no '=' in it); the defaults are used",
        ]);
    });

    it("are not asked for where none are kept, nor where storage throws", () => {
        const engine = fakeEngine();
        const throwing = { getItem: () => { throw new Error("refused"); } };
        for (const storage of [storageWith(), throwing, null]) {
            new PageSettings({ engine, storage, sounds: quietSounds() });
        }
        assert.deepEqual(engine.read, []);
    });

    it("are written only when the player changes one, and heard at once", () => {
        const engine = fakeEngine();
        const storage = storageWith();
        const sounds = quietSounds();
        let title = true;
        const settings = new PageSettings({ engine, storage, sounds, onTitle: () => title });
        settings.pressKey("down");
        assert.equal(storage.kept.size, 0);
        settings.pressKey("left");
        assert.equal(storage.kept.get(kSettingsKey), "zelmur settings 1\nmusic = 90\n");
        assert.deepEqual(sounds.heard.at(-1), [90, 100]);
        // The screen opens from the title only.
        title = false;
        assert.equal(settings.openFromTitle(), false);
        title = true;
        assert.equal(settings.openFromTitle(), true);
        assert.equal(settings.openFromTitle(), false);
        assert.ok(settings.isOpen());
    });

    it("tell the page when the screen opens and after each input to it, which may close it", () => {
        const engine = fakeEngine();
        let told = 0;
        const settings = new PageSettings({ engine, storage: null, sounds: quietSounds(), onTitle: () => true,
                                            onScreen: () => { told += 1; } });
        assert.equal(told, 0);
        settings.openFromTitle();
        assert.equal(told, 1);
        settings.pressKey("escape");
        settings.press(10, 10);
        assert.equal(told, 3);
    });
});

describe("the pads and the screen", () => {
    // The game's pads' side, as BrowserGame takes them.
    function padGame() {
        const heard = [];
        return {
            heard,
            moveAxis: (...args) => heard.push(["axis", ...args]),
            holdButton: (...args) => heard.push(["button", ...args]),
            losePad: (pad) => heard.push(["lost", pad]),
        };
    }

    it("reach the game while the screen is closed, and only the screen while it is open", () => {
        const engine = fakeEngine();
        const game = padGame();
        const settings = new PageSettings({ engine, storage: null, sounds: quietSounds(), onTitle: () => true });
        const pads = settings.padsFor(game);
        pads.holdButton(0, 0, true);
        pads.moveAxis(0, 0, 80);
        assert.deepEqual(game.heard, [["button", 0, 0, true], ["axis", 0, 0, 80]]);
        pads.moveAxis(0, 0, 0);
        settings.openFromTitle();
        game.heard.length = 0;
        // A push counts once, until the stick is back; A changes the row, Start goes back.
        for (const position of [-60, -90, -40, 0, 70]) pads.moveAxis(0, 0, position);
        pads.holdButton(0, 0, true);
        pads.holdButton(0, 0, false);
        pads.holdButton(0, 1, true);
        assert.deepEqual(engine.asked, ["volume -1", "volume 1", "activate", "back"]);
        assert.deepEqual(game.heard, []);
        pads.losePad(0);
        assert.deepEqual(game.heard, [["lost", 0]]);
    });

    it("close a screen that the title no longer shows (a replay took the canvas)", () => {
        const engine = fakeEngine();
        let title = true;
        const settings = new PageSettings({ engine, storage: null, sounds: quietSounds(), onTitle: () => title });
        settings.openFromTitle();
        title = false;
        assert.equal(settings.isOpen(), false);
        assert.equal(engine.open, false);
    });
});

describe("the volumes in Web Audio", () => {
    it("scale the effects' and the music's gains, at once and in a context made after", async () => {
        const served = serveFiles(goodFiles);
        const contexts = [];
        const sounds = new GameSounds({
            fetchFile: served.fetchFile,
            makeContext: () => {
                const context = new FakeAudioContext();
                contexts.push(context);
                return context;
            },
        });
        sounds.setVolumes(50, 20);
        sounds.load();
        sounds.unlock();
        await settle();
        const [music] = contexts[0].voicesOf("music.ogg");
        assert.equal(music.gainOnTheWay, 0.5);
        sounds.play(0, 1);
        assert.equal(contexts[0].voicesOf("shot.ogg")[0].gainOnTheWay, 0.1);
        sounds.setVolumes(100, 100);
        assert.equal(music.gainOnTheWay, 1);
        assert.equal(contexts[0].voicesOf("shot.ogg")[0].gainOnTheWay, 0.5);
    });
});
