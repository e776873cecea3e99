#include "view/frame.h"

#include <cstdint>
#include <string>

#include "view/font.h"
#include "view/hud.h"
#include "view/polar.h"
#include "view/tunnel_view.h"

namespace {

// The title's lines below its name: how to start, and how to open the
// settings (from the title only: view/settings_screen.h; in the page also by
// its Settings button under the canvas, which is all a finger has).
struct TitleLines {
    const char* start;
    const char* settings;
};

TitleLines titleLines(TitleWords words) {
    if (words == TitleWords::Taps) return {"tap to start", "settings by the button below"};
    return {"click or press space to start", "press s for settings"};
}

// The title lines, centred, in one colour that changes every frame: one
// random colour whatever the words.
void drawTitle(RandomGenerator& random, unsigned width, unsigned height, TitleWords words,
               DisplayList& list) {
    const Color color = randomTextColor(random);
    const TitleLines lines = titleLines(words);
    drawText(list, "zelmur !", centredStart(width, 8), 20, color);
    drawCentredText(list, lines.start, width, centredStart(height, 1), color);
    drawCentredText(list, lines.settings, width, centredStart(height, 1) + 40, color);
}

// The whole frame but the card.
void composePlain(const Game& game, RandomGenerator& random, unsigned width, unsigned height,
                  TitleWords words, DisplayList& list) {
    list.clear();
    // The veil over the last picture: opaque erases it, translucent leaves trails.
    const auto alpha = static_cast<std::uint8_t>(game.fadeAlpha & 0xFF);
    list.addRect({{static_cast<float>(width), static_cast<float>(height)}, {0, 0, 0, alpha}});

    const TunnelProjection projection = projectionOf(game, width, height);
    drawTunnel(game, projection, random, list);
    drawCannon(game, projection, list);
    drawShots(game, projection, list);
    drawHud(game, random, width, height, list);
    if (!game.started) drawTitle(random, width, height, words, list);
}

}  // namespace

void composeFrame(const Game& game, RandomGenerator& random, unsigned width, unsigned height,
                  DisplayList& list) {
    composePlain(game, random, width, height, TitleWords::Keys, list);
}

void composeFrame(const Game& game, RandomGenerator& random, unsigned width, unsigned height,
                  const GameOverCard& card, DisplayList& list, TitleWords words) {
    composePlain(game, random, width, height, words, list);
    if (!game.started && card.shown()) drawGameOverCard(*card.shown(), width, height, list);
}

void composePausedWord(unsigned width, unsigned height, DisplayList& list) {
    list.clear();
    drawText(list, "paused", centredStart(width, 6), centredStart(height, 1), kWhite);
}
