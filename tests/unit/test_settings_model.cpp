/*
 * Pins the text form of the settings in memory, with no files involved. settingsText turns
 * settings into text and readSettingsText turns text back into settings plus an error, which is
 * empty on success. The tests go from round trips and the exact default text, through loose but
 * valid input, to a table of bad texts and random bytes. Whenever an error is given, the settings
 * beside it must be the plain defaults. The last test covers key names and the keys that cannot be
 * given away.
 */
#include <gtest/gtest.h>

#include <string>

#include "view/settings_model.h"

namespace {

const std::string kHeader = "zelmur settings 1\n";

// Each value differs from its default, so a field that the writer or the reader dropped would come
// back wrong. The keys are in the order left, right, start, pause, mute.
PlayerSettings remapped() {
    PlayerSettings settings;
    settings.keys = {"a", "d", "enter", "pageup", "0"};
    settings.musicVolume = 0;
    settings.effectsVolume = 55;
    return settings;
}

TEST(SettingsText, WrittenTextReadsBackTheSame) {
    for (const PlayerSettings& settings : {PlayerSettings{}, remapped()}) {
        const SettingsRead read = readSettingsText(settingsText(settings));
        EXPECT_EQ(read.error, "");
        EXPECT_EQ(read.settings, settings) << settingsText(settings);
    }
}

TEST(SettingsText, DefaultsAreWrittenOneNameALine) {
    // The whole text is compared, which fixes the order of the lines and the spaces round the sign
    // as well as the values.
    EXPECT_EQ(settingsText(PlayerSettings{}),
              "zelmur settings 1\nleft = left\nright = right\nstart = space\npause = p\n"
              "mute = m\nmusic = 100\neffects = 100\n");
}

TEST(SettingsText, WhatAPersonMayWriteReads) {
    // Spaces anywhere round the sign, comments, blank lines, CRLF line ends,
    // no final newline, and settings left out keep their defaults.
    const SettingsRead read = readSettingsText(
        "  zelmur settings 1\r\n# quieter\r\n\r\n\tmusic=30\r\nleft   =   a  \r\neffects = 7");
    ASSERT_EQ(read.error, "");
    // Right, start, pause and mute are not in the text, so the expected settings begin as the
    // defaults and change in three places.
    PlayerSettings expected;
    expected.musicVolume = 30;
    expected.effectsVolume = 7;
    expected.keys[0] = "a";
    EXPECT_EQ(read.settings, expected);
}

TEST(SettingsText, ABadTextGivesTheDefaultsAndSaysWhy) {
    struct Case {
        const char* what;
        // A std::string can hold a NUL. That case passes a length of 10, nine for "music = 5" and
        // one for the NUL, since a plain literal would end before it.
        std::string text;
        std::string error;
    };
    const Case cases[] = {
        {"empty", "", "empty"},
        {"blank lines only", "\n\n", "not a settings file of this game"},
        {"another form", "[settings]\nleft = a\n", "not a settings file of this game"},
        {"a later version", "zelmur settings 2\nleft = a\n", "not a settings file of this game"},
        {"no sign", kHeader + "left a\n", "line 2: no '=' in it"},
        {"unknown name", kHeader + "jump = a\n", "line 2: no setting is called 'jump'"},
        {"set twice", kHeader + "music = 10\nmusic = 20\n", "line 3: music is set twice"},
        {"no such key", kHeader + "left = leftarrow\n",
         "line 2: 'leftarrow' is not a key left can have"},
        {"upper case", kHeader + "left = A\n", "line 2: 'A' is not a key left can have"},
        {"empty key", kHeader + "left =\n", "line 2: '' is not a key left can have"},
        {"the settings key", kHeader + "pause = s\n", "line 2: 's' is not a key pause can have"},
        {"escape", kHeader + "pause = escape\n", "line 2: 'escape' is not a key pause can have"},
        {"one key twice", kHeader + "left = p\n", "left and pause have the same key"},
        {"loud", kHeader + "music = 101\n", "line 2: the music volume is 0 to 100, not '101'"},
        {"negative", kHeader + "effects = -1\n",
         "line 2: the effects volume is 0 to 100, not '-1'"},
        {"a fraction", kHeader + "music = 50.5\n",
         "line 2: the music volume is 0 to 100, not '50.5'"},
        {"long digits", kHeader + "music = 0050\n",
         "line 2: the music volume is 0 to 100, not '0050'"},
        {"a sign", kHeader + "music = +5\n", "line 2: the music volume is 0 to 100, not '+5'"},
        {"a control byte", kHeader + "music = 5\x01\n", "line 2: not plain text"},
        {"a NUL", kHeader + std::string("music = 5\0", 10), "line 2: not plain text"},
        {"not ASCII", kHeader + "left = \xc3\xa9\n", "line 2: not plain text"},
        {"a long line", kHeader + "#" + std::string(100, 'x') + "\n", "line 2: too long"},
        {"too large", kHeader + std::string(kLargestSettingsText, '\n'),
         "larger than a settings file can be"},
    };
    for (const Case& c : cases) {
        const SettingsRead read = readSettingsText(c.text);
        EXPECT_EQ(read.error, c.error) << c.what;
        // Nothing read before the error may survive. In "set twice", music = 10 was good by
        // itself, yet 100 must come back.
        EXPECT_EQ(read.settings, PlayerSettings{}) << c.what;
    }
}

TEST(SettingsText, RandomBytesNeverRead) {
    // A fixed generator: the same bytes every run.
    std::uint32_t x = 12345;
    for (int round = 0; round < 200; ++round) {
        std::string bytes;
        // Sizes run from 0 to 597 bytes: round 85 gives 595, round 86 gives 602 % 600 = 2. Round 0
        // is the empty text.
        const int size = round * 7 % 600;
        for (int i = 0; i < size; ++i) {
            // Unsigned arithmetic wraps at 32 bits by definition, so the sequence is the same on
            // every platform. The top byte is used because the low bits of such a generator repeat
            // after a few steps.
            x = x * 1664525u + 1013904223u;
            bytes += static_cast<char>(x >> 24);
        }
        const SettingsRead read = readSettingsText(bytes);
        EXPECT_NE(read.error, "") << "round " << round;
        EXPECT_EQ(read.settings, PlayerSettings{});
    }
}

TEST(SettingsKeys, NamesAndKeysKeptForOthers) {
    // s and f are proper key names although they are kept for other uses. Whether a key can be
    // given therefore takes both checks, isKeyName and an empty answer from keptFor.
    for (const char* name : {"a", "z", "0", "9", "left", "space", "pagedown", "s", "f"}) {
        EXPECT_TRUE(isKeyName(name)) << name;
    }
    for (const char* name : {"", "A", "escape", "f11", "ab", "!", " "}) {
        EXPECT_FALSE(isKeyName(name)) << name;
    }
    EXPECT_EQ(keptFor("s"), "settings");
    EXPECT_EQ(keptFor("f"), "fast");
    EXPECT_EQ(keptFor("a"), "");
    EXPECT_EQ(PlayerSettings{}.actionOf("p"), KeyAction::Pause);
    EXPECT_EQ(PlayerSettings{}.actionOf("q"), std::nullopt);
}

}  // namespace
