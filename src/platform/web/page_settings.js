// The player's settings in the page: the game's own settings screen (drawn
// by the game over its title, and worked from here by keys and pointers),
// the keys of play by the player's choice, the volumes, and the settings'
// text kept in the browser's storage, the same text the desktop keeps in
// its file. The game reads and writes that text: the page only keeps it.

import { PadButton } from "./page_gamepads.js";
import { readItem, writeItem } from "./page_storage.js";

export const kSettingsKey = "zelmur-settings";

// What a remappable key does, by the numbers of KeyAction in settings_model.h.
export const Action = Object.freeze({ Left: 0, Right: 1, Start: 2, Pause: 3, Mute: 4 });

const NAMED_KEYS = new Map([
    ["ArrowLeft", "left"],
    ["Left", "left"],
    ["ArrowRight", "right"],
    ["Right", "right"],
    ["ArrowUp", "up"],
    ["Up", "up"],
    ["ArrowDown", "down"],
    ["Down", "down"],
    [" ", "space"],
    ["Spacebar", "space"],
    ["Enter", "enter"],
    ["Backspace", "backspace"],
    ["Tab", "tab"],
    ["Home", "home"],
    ["End", "end"],
    ["Insert", "insert"],
    ["Delete", "delete"],
    ["PageUp", "pageup"],
    ["PageDown", "pagedown"],
    ["Escape", "escape"],
    ["Esc", "escape"],
]);

// A keyboard event's key as the settings name it ("a", "7", "left",
// "space", "escape"...), or "" for a key they have no name for. A key that
// writes a Latin letter or a digit is taken by that; one that writes
// another letter (Cyrillic, Greek) by its place, as the game's keys are.
export function settingsKeyName(event) {
    const named = NAMED_KEYS.get(event.key);
    if (named !== undefined) return named;
    if (typeof event.key === "string" && event.key.length === 1) {
        const lower = event.key.toLowerCase();
        if (/^[a-z0-9]$/.test(lower)) return lower;
        if (/^[\x21-\x7e]$/.test(event.key)) return "";
    }
    const place = /^(?:Key([A-Z])|Digit([0-9]))$/.exec(event.code ?? "");
    return place ? (place[1] ?? place[2]).toLowerCase() : "";
}

export class PageSettings {
    // `engine`: the game's settings exports (readSettings, settingsText,
    // actionOf, musicVolume, effectsVolume, openSettings, settingsOpen,
    // settingsKey, settingsPress, settingsVolume, settingsActivate,
    // settingsBack, settingsTakeChanged); `storage`: the
    // site's storage or null; `sounds`: plays at the volumes (setVolumes);
    // `warn(line)`: tells of a stored text that does not read;
    // `onTitle()`: whether the game waits on its title, where the screen opens;
    // `onScreen()`: after the screen opened or took an input (which may have
    // closed it).
    constructor({ engine, storage, sounds, warn = (line) => console.warn(line), onTitle = () => false,
                  onScreen = () => {} }) {
        this.engine = engine;
        this.onTitle = onTitle;
        this.onScreen = onScreen;
        this.storage = storage;
        this.sounds = sounds;
        const text = readItem(storage, kSettingsKey);
        if (text !== null) {
            const error = engine.readSettings(text);
            if (error !== "") warn(`zelmur: the settings kept in this browser do not read (${error}); the defaults are used`);
        }
        this.hearVolumes();
    }

    // Open, and on the title: a screen left open as a replay takes the
    // canvas (a link, the board) is closed, so that keys play the replay.
    isOpen() {
        if (!this.engine.settingsOpen()) return false;
        if (this.onTitle()) return true;
        while (this.engine.settingsOpen()) this.engine.settingsBack();
        return false;
    }

    // What the pads (page_gamepads.js) hand the game, through the screen
    // while it is open: A changes the chosen row, Start goes back, the
    // stick or the d-pad changes a volume; the game hears none of it.
    padsFor(game) {
        const pushed = new Map(); // a pad's axis -> its last push, -1, 0 or 1
        return {
            moveAxis: (pad, axis, position) => {
                const key = `${pad}:${axis}`;
                const was = pushed.get(key) ?? 0;
                const push = Math.abs(position) >= 50 ? Math.sign(position) : Math.abs(position) <= 30 ? 0 : was;
                pushed.set(key, push);
                if (!this.isOpen()) {
                    game.moveAxis(pad, axis, position);
                    return;
                }
                if (push !== 0 && push !== was) {
                    this.engine.settingsVolume(push);
                    this.follow();
                }
            },
            holdButton: (pad, button, down) => {
                if (!this.isOpen()) {
                    game.holdButton(pad, button, down);
                    return;
                }
                if (!down) return;
                if (button === PadButton.A) this.engine.settingsActivate();
                else this.engine.settingsBack();
                this.follow();
            },
            losePad: (pad) => game.losePad(pad),
        };
    }

    // S, a pad's Back or the Settings button: returns whether it opened,
    // which it does only on the title.
    openFromTitle() {
        if (this.isOpen() || !this.onTitle()) return false;
        this.engine.openSettings();
        this.onScreen();
        return true;
    }

    // The action of a key by its settings name, or null.
    actionOf(name) {
        if (name === "") return null;
        const action = this.engine.actionOf(name);
        return action < 0 ? null : action;
    }

    // A key to the open screen, by its settings name.
    pressKey(name) {
        this.engine.settingsKey(name);
        this.follow();
    }

    // A press at a pixel of the game's picture.
    press(x, y) {
        this.engine.settingsPress(x, y);
        this.follow();
    }

    // After each input to the screen: a change is kept and heard at once.
    follow() {
        this.onScreen();
        if (!this.engine.settingsTakeChanged()) return;
        writeItem(this.storage, kSettingsKey, this.engine.settingsText());
        this.hearVolumes();
    }

    hearVolumes() {
        this.sounds.setVolumes?.(this.engine.musicVolume(), this.engine.effectsVolume());
    }
}
