#pragma once

// The page keeps the player's best score: it is told each new score of play.
void offerScoreToPage(int score);
