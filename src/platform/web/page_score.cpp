#include "platform/web/page_score.h"

#include <emscripten/emscripten.h>

// The page gives its keeper of the best score to the module as `best`; a
// page without one (a test page that only draws) keeps none.
EM_JS(void, pageOfferScore, (int score), {
    if (Module["best"]) Module["best"].offer(score);
});

EM_JS(int, pageBest, (), {
    const best = Module["best"];
    return best && Number.isInteger(best.best) ? best.best : -1;
});

void offerScoreToPage(int score) { pageOfferScore(score); }

int pageBestScore() { return pageBest(); }
