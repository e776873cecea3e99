/*
 * Draws the settings screen from the state of a SettingsScreen, at positions taken from
 * settingsLayout. A single loop draws the rows, and the row's number picks its label, its height
 * and what stands beside the label: a key's name, a volume bar with its number, or nothing. The
 * screen is only read here, so drawing changes no setting.
 */
#include "view/settings_draw.h"

#include <string>

#include "view/font.h"

namespace {

using Row = SettingsScreen::Row;

constexpr Color kChosen{255, 255, 0, 255};
constexpr Color kOther{160, 160, 160, 255};
constexpr Color kNote{255, 96, 96, 255};

// In the order of SettingsScreen::Row, whose value is the index here. The key actions must come
// first, since the same index picks the entry of settings.keys.
constexpr const char* kLabels[SettingsScreen::kRowCount] = {
    "left", "right", "start", "pause", "mute", "music", "effects", "back to defaults", "done"};

// Takes whole pixels and casts them explicitly, because braces refuse the narrowing from long long
// to float.
void line(DisplayList& list, long long x1, long long y1, long long x2, long long y2,
          const Color& color) {
    list.addLine({{static_cast<float>(x1), static_cast<float>(y1)}, color},
                 {{static_cast<float>(x2), static_cast<float>(y2)}, color});
}

// A bar's outline, filled from the left to the volume with lines two pixels apart.
void drawBar(DisplayList& list, long long x, long long y, int volume, const Color& color) {
    const long long right = x + kSettingsBarWidth;
    const long long bottom = y + kSettingsBarHeight;
    line(list, x, y, right, y, color);
    line(list, right, y, right, bottom, color);
    line(list, right, bottom, x, bottom, color);
    line(list, x, bottom, x, y, color);
    // Multiplied before it is divided: volume / 100 alone would be 0 for everything below 100.
    const long long filled = x + kSettingsBarWidth * volume / 100;
    // At volume 0 the lines below would run backwards, from x + 2 to x.
    if (filled == x) return;
    for (long long fillY = y + 3; fillY < bottom - 1; fillY += 2)
        line(list, x + 2, fillY, filled, fillY, color);
}

}  // namespace

void drawSettingsScreen(const SettingsScreen& screen, unsigned width, unsigned height,
                        DisplayList& list) {
    // Added before the rows, so that it covers what the list already held and not the rows
    // themselves.
    list.addRect({{static_cast<float>(width), static_cast<float>(height)}, kBlack});
    const SettingsLayout layout = settingsLayout(width, height);
    drawText(list, "settings", layout.left, layout.titleTop, kWhite);
    const PlayerSettings& settings = screen.settings();
    for (int i = 0; i < SettingsScreen::kRowCount; ++i) {
        const auto row = static_cast<Row>(i);
        const Color color = row == screen.chosen() ? kChosen : kOther;
        const long long y = layout.rowTop + i * kSettingsRowStep;
        drawText(list, kLabels[i], layout.left, y, color);
        if (i < static_cast<int>(kKeyActionCount)) {
            // Only the chosen row can wait for a key; the others go on showing theirs.
            const bool waiting = row == screen.chosen() && screen.waitingForKey();
            drawText(list, waiting ? "press a key" : settings.keys[i], layout.valueLeft, y, color);
        } else if (row == Row::Music || row == Row::Effects) {
            // The branch admits two rows, so whatever is not music is effects.
            const int volume = row == Row::Music ? settings.musicVolume : settings.effectsVolume;
            drawBar(list, layout.barLeft, y, volume, color);
            drawText(list, std::to_string(volume), layout.barLeft + kSettingsBarWidth + 20, y,
                     color);
        }
    }
    drawText(list, screen.note(), layout.left, layout.noteTop, kNote);
    drawText(list, "up down choose  enter changes", layout.left, layout.hintTop, kOther);
    drawText(list, "left right volume  escape done", layout.left, layout.hintTop + 25, kOther);
}
