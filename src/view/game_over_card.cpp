#include "view/game_over_card.h"

#include <string>

#include "view/font.h"
#include "view/hud.h"

namespace {

constexpr long long kCell = 20;
// The bottom of the title's name, "zelmur !", which stands at y 20.
constexpr long long kNameBottom = 40;
constexpr Color kYellow{255, 255, 0, 255};

}  // namespace

void GameOverCard::follow(const Game& game, const FrameEvents& events, bool newBest) {
    if (events.gameOver) {
        shown_ = EndedGame{events.finalScore, events.finalLevel, newBest, false};
    } else if (game.started) {
        shown_.reset();
    }
}

long long gameOverCardTop(unsigned height) {
    // Two cells above the middle line, where "click or press space to
    // start" stands, so that the card reads with it and stays inside the
    // tunnel's rim; never above the title's name.
    const long long middle = centredStart(height, 1);
    const long long block = (kGameOverLines - 1) * kGameOverLineStep + kCell;
    const long long top = middle - 2 * kCell - block;
    return top > kNameBottom ? top : kNameBottom;
}

void drawGameOverCard(const EndedGame& ended, unsigned width, unsigned height, DisplayList& list) {
    long long y = gameOverCardTop(height);
    drawCentredText(list, ended.quit ? "game quit" : "game over", width, y, kWhite);
    y += kGameOverLineStep;
    drawCentredText(list, "score " + std::to_string(ended.score), width, y, kWhite);
    y += kGameOverLineStep;
    drawCentredText(list, "level " + std::to_string(ended.level), width, y, kWhite);
    y += kGameOverLineStep;
    if (ended.newBest) drawCentredText(list, "new best !", width, y, kYellow);
}
