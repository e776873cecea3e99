#include "platform/web/page_sounds.h"

#include <emscripten/emscripten.h>

// The page gives its sound player to the module as `sounds`; a page without
// one (a test page that only draws) stays silent. An effect goes by its
// number in SoundEffect: 0 the shot fired, 1 the shot caught.
EM_JS(void, pagePlayEffect, (int effect, float pitch), {
    if (Module["sounds"]) Module["sounds"].play(effect, pitch);
});

EM_JS(void, pageRestartMusic, (), {
    if (Module["sounds"]) Module["sounds"].restartMusic();
});

void playInPage(const std::vector<SoundCue>& cues) {
    for (const SoundCue& cue : cues) pagePlayEffect(static_cast<int>(cue.effect), cue.pitch);
}

void restartMusicInPage() { pageRestartMusic(); }
