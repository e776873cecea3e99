/*
 * Drives the settings screen as a player would, by key names and by presses at a position, and
 * then looks at the settings, the chosen row and the note. Input changes the screen's own
 * settings, and takeChanged tells whether there is something new since it was last asked. The rows
 * run left, right, start, pause, mute, music, effects, defaults, done, and moving up from the
 * first wraps to the last. The last test draws the screen into display lists and compares them.
 */
#include <gtest/gtest.h>

#include <string>

#include "view/display_list.h"
#include "view/settings_draw.h"
#include "view/settings_screen.h"

namespace {

using Row = SettingsScreen::Row;

// A newly opened screen has the left key's row chosen, which is where the key sequences below
// start counting.
SettingsScreen openScreen() {
    SettingsScreen screen;
    screen.open();
    return screen;
}

void keys(SettingsScreen& screen, std::initializer_list<const char*> names) {
    for (const char* name : names) screen.pressKey(name);
}

TEST(SettingsScreen, RemapsAKeyAndRefusesOneTakenWithAWordWhy) {
    SettingsScreen screen = openScreen();
    keys(screen, {"enter"});
    EXPECT_TRUE(screen.waitingForKey());
    EXPECT_EQ(screen.note(), "press a key for left");
    // A refused key does not end the wait, so the player can try another straight away.
    keys(screen, {"p"});
    EXPECT_TRUE(screen.waitingForKey());
    EXPECT_EQ(screen.note(), "taken by pause");
    keys(screen, {"s"});
    EXPECT_EQ(screen.note(), "taken by settings");
    // Two refusals have set nothing, so there is nothing to save yet.
    EXPECT_FALSE(screen.takeChanged());
    keys(screen, {"a"});
    EXPECT_FALSE(screen.waitingForKey());
    EXPECT_EQ(screen.settings().key(KeyAction::Left), "a");
    EXPECT_TRUE(screen.takeChanged());
    // Asking clears the mark, so one change is reported once.
    EXPECT_FALSE(screen.takeChanged());
    // A key's own key again is no change; the arrow left, now free, is one.
    keys(screen, {"down", "space", "right"});
    EXPECT_EQ(screen.settings().key(KeyAction::Right), "right");
    EXPECT_FALSE(screen.takeChanged());
    // The arrow was freed when left was given "a" above; before that it would have been refused.
    keys(screen, {"space", "left"});
    EXPECT_EQ(screen.settings().key(KeyAction::Right), "left");
    EXPECT_TRUE(screen.takeChanged());
}

TEST(SettingsScreen, WaitingForAKeyTakesEveryKeyUntilEscape) {
    SettingsScreen screen = openScreen();
    keys(screen, {"down", "down", "down", "enter"});  // pause
    keys(screen, {"up"});                             // the key given, not a move
    EXPECT_EQ(screen.settings().key(KeyAction::Pause), "up");
    EXPECT_EQ(screen.chosen(), Row::Pause);
    keys(screen, {"enter", ""});
    EXPECT_EQ(screen.note(), "that key cannot be given");
    // The empty name was refused but the wait went on, so this escape ends the wait and leaves the
    // screen open. It takes a second one to close it.
    keys(screen, {"escape"});
    EXPECT_FALSE(screen.waitingForKey());
    EXPECT_TRUE(screen.isOpen());
    EXPECT_EQ(screen.settings().key(KeyAction::Pause), "up");
    keys(screen, {"escape"});
    EXPECT_FALSE(screen.isOpen());
}

TEST(SettingsScreen, VolumesStepByTenthsWithinTheirRange) {
    SettingsScreen screen = openScreen();
    keys(screen, {"up", "up", "up", "up"});  // wraps round to music
    EXPECT_EQ(screen.chosen(), Row::Music);
    keys(screen, {"right"});
    EXPECT_FALSE(screen.takeChanged());  // already full
    // Music goes 100, 90, 80, then down moves to effects, which goes from 100 to 90.
    keys(screen, {"left", "left", "down", "left"});
    EXPECT_EQ(screen.settings().musicVolume, 80);
    EXPECT_EQ(screen.settings().effectsVolume, 90);
    EXPECT_TRUE(screen.takeChanged());
    // Nine steps bring 90 down to 0, and the other three must leave it there.
    for (int i = 0; i < 12; ++i) screen.changeVolume(-1);
    EXPECT_EQ(screen.settings().effectsVolume, 0);
    // Left and right change nothing on a key's row.
    keys(screen, {"up", "up", "left"});
    EXPECT_EQ(screen.settings().key(KeyAction::Mute), "m");
}

TEST(SettingsScreen, BackToDefaultsAndDone) {
    SettingsScreen screen = openScreen();
    // Up from left wraps to done, and up again is the defaults row.
    keys(screen, {"up", "up", "enter"});  // back to defaults, already there
    EXPECT_FALSE(screen.takeChanged());
    // Goes up to effects, lowers it to 90 and comes back down to reset. Lowering already counts as
    // a change, so it is the comparison of the settings that proves the reset.
    keys(screen, {"up", "left", "down", "enter"});
    EXPECT_TRUE(screen.takeChanged());
    EXPECT_EQ(screen.settings(), PlayerSettings{});
    keys(screen, {"down", "enter"});
    EXPECT_FALSE(screen.isOpen());
    screen.pressKey("enter");  // closed: nothing
    EXPECT_FALSE(screen.waitingForKey());
}

TEST(SettingsScreen, APressChoosesTheRowUnderItAndSetsAVolumeOnItsBar) {
    SettingsScreen screen = openScreen();
    // Worked out for the same 800 by 600 that every press below passes; with another size the
    // positions would not match the rows.
    const SettingsLayout at = settingsLayout(800, 600);
    const auto rowY = [&](Row row) {
        // The enum's value is the row's place from the top, so reordering Row moves the presses
        // too. The 5 puts the point inside the row and not on its edge.
        return at.rowTop + static_cast<int>(row) * kSettingsRowStep + 5;
    };
    screen.press(at.left + 5, rowY(Row::Mute), 800, 600);
    EXPECT_EQ(screen.chosen(), Row::Mute);
    EXPECT_TRUE(screen.waitingForKey());
    screen.press(0, 0, 800, 600);  // a press is no key: the wait ends
    EXPECT_FALSE(screen.waitingForKey());
    // Three pixels right of the middle still gives 50, so a press on the bar lands on a step and
    // need not be exact.
    screen.press(at.barLeft + kSettingsBarWidth / 2 + 3, rowY(Row::Effects), 800, 600);
    EXPECT_EQ(screen.settings().effectsVolume, 50);
    screen.press(at.barLeft, rowY(Row::Music), 800, 600);
    EXPECT_EQ(screen.settings().musicVolume, 0);
    screen.press(at.left, rowY(Row::Done), 800, 600);
    EXPECT_FALSE(screen.isOpen());
}

TEST(SettingsScreen, DrawnOverAnOpaqueVeilInFixedColours) {
    SettingsScreen screen = openScreen();
    DisplayList first;
    drawSettingsScreen(screen, 800, 600, first);
    // Must stop the test here, because front() on an empty list is undefined.
    ASSERT_FALSE(first.runs().empty());
    EXPECT_EQ(first.runs().front().kind, DisplayList::Kind::Rect);
    // The veil has to come first, since what is drawn later goes on top of it.
    EXPECT_EQ(first.rects().front().fill, kBlack);
    DisplayList again;
    drawSettingsScreen(screen, 800, 600, again);
    // Drawing must not alter the screen: the same state gives the same number of lines.
    EXPECT_EQ(first.lineCount(), again.lineCount());
    // Every line within the picture.
    for (const Vertex& v : first.lineVertices()) {
        EXPECT_GE(v.position.x, 0);
        EXPECT_LE(v.position.x, 800);
        EXPECT_GE(v.position.y, 0);
        EXPECT_LE(v.position.y, 600);
    }
    // A quieter music draws a shorter bar.
    screen.press(settingsLayout(800, 600).barLeft,
                 settingsLayout(800, 600).rowTop + 5 * kSettingsRowStep + 5, 800, 600);
    // The press was on row 5, music, at the left end of its bar, which sets it to 0. Effects is
    // still at 100.
    DisplayList quiet;
    drawSettingsScreen(screen, 800, 600, quiet);
    EXPECT_LT(quiet.lineCount(), first.lineCount());
}

}  // namespace
