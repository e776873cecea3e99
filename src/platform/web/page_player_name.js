// The name a game goes on the board under: 1 to 12 of a-z, 0-9, the space
// and "!", as the scores server takes them. The page writes what is typed in
// lower case and says what is wrong with a name before it sends one.

export const kNameKey = "zelmur-name";
export const kLongestName = 12;
const kNameCharacter = /^[a-z0-9 !]$/;

// What is typed, as the board writes it.
export function tidyName(text) {
    return text.toLowerCase();
}

// Why `name` cannot go on the board, or null where it can.
export function nameProblem(name) {
    const characters = [...name];
    if (characters.length === 0) return "A name is needed: 1 to 12 of a–z, 0–9, space and “!”.";
    if (characters.length > kLongestName) return `A name has at most ${kLongestName} characters.`;
    const wrong = characters.find((character) => !kNameCharacter.test(character));
    if (wrong !== undefined) {
        const shown = /^\s$/u.test(wrong) ? "that space" : `“${wrong}”`;
        return `A name is made of a–z, 0–9, space and “!”: ${shown} is none of them.`;
    }
    return null;
}
