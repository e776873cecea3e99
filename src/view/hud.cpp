/*
 * Composes the text laid over a frame of play. Each value is formatted into a string, placed by
 * arithmetic on 20-pixel cells and handed to drawText with the caller's display list. The combo
 * and the centre message take their colours from the caller's generator, so drawing them advances
 * it, and a frame that shows neither leaves it alone.
 */
#include "view/hud.h"

#include <cstdint>
#include <cstdio>
#include <string>

#include "core/game_math.h"
#include "view/font.h"

namespace {

constexpr double kPi = 3.141592653589793;
constexpr int kCell = 20;

// Formats one number into a line of the HUD.
std::string formatLine(const char* format, int value) {
    char text[128];
    // A longer result is cut to 127 characters and still ends in a null.
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// Draws a line so that its last cell ends at the window's right edge.
void drawRightAligned(DisplayList& list, const std::string& text, unsigned width, long long y,
                      const Color& color) {
    // Signed 64-bit, so a text wider than the window gets a negative x instead of wrapping. "level
    // 3" in 800 pixels starts at 800 - 7 * 20 = 660.
    const long long x = static_cast<long long>(width) - kCell * static_cast<long long>(text.size());
    drawText(list, text, x, y, color);
}

}  // namespace

Color randomTextColor(RandomGenerator& random) {
    // Three numbers are taken for each colour; changing how many shifts what the generator gives
    // afterwards.
    const int r1 = random.next();
    const int r2 = random.next();
    const int r3 = random.next();
    return {static_cast<std::uint8_t>(r3 % 255), static_cast<std::uint8_t>(r2 % 255),
            static_cast<std::uint8_t>(r1 % 255), 255};
}

std::uint32_t centredStart(unsigned extent, std::uint32_t cells) {
    // Six cells in 800 pixels start at (800 - 120) / 2 = 340.
    return (static_cast<std::uint32_t>(extent) - kCell * cells) >> 1;
}

void drawCentredText(DisplayList& list, const std::string& text, unsigned width, long long y,
                     const Color& color) {
    drawText(list, text, centredStart(width, static_cast<std::uint32_t>(text.size())), y, color);
}

void drawHud(const Game& game, RandomGenerator& random, unsigned width, unsigned height, DisplayList& list) {
    drawText(list, formatLine("score %d", game.score), 10, 10, kWhite);
    drawText(list, formatLine("life %d", game.lives), 10, 35, kRed);
    drawText(list, formatLine("shield %d", game.shield), 10, 60, kBlue);
    drawText(list, formatLine("regen %d", game.regenTicks * 2), 10, 85, kCyan);
    const long long bottom = static_cast<long long>(height);
    drawRightAligned(list, formatLine("level %d", game.level), width, bottom - 20, kWhite);
    drawText(list, "quorvel", 10, bottom - 25, Color{128, 128, 128, 255});

    if (game.combo != 0) {
        const Color color = randomTextColor(random);
        drawRightAligned(list, formatLine("combo x%d", game.combo), width, 10, color);
    }

    if (game.messageTimer != 0) {
        // Three copies, the upper two shaking less and less as the timer runs out.
        const std::uint32_t x =
            centredStart(width, static_cast<std::uint32_t>(game.message.size()));
        const std::uint32_t middle = centredStart(height, 1);
        // The timer is turned into an angle, 33 degrees a step: at 10 it is 330 degrees, whose
        // cosine of about 0.87 moves the first copy some 8.7 pixels.
        const double shake = gameMath::cos(33 * game.messageTimer * kPi / 180);
        const long long ys[3] = {static_cast<long long>(middle + 10 * shake),
                                 static_cast<long long>(middle + 5 * shake), middle};
        for (long long y : ys) {
            // A fresh colour for each copy, so a frame with a message uses nine random numbers.
            const Color color = randomTextColor(random);
            drawText(list, game.message, x, y, color);
        }
    }
}
