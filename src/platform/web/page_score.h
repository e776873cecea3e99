#pragma once

// The page keeps the player's best score: it is told each new score of play.
void offerScoreToPage(int score);

// The best score the page keeps, or -1 where it has none (or no keeper).
[[nodiscard]] int pageBestScore();
