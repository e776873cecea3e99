#include "platform/web/page_frames.h"

#include <emscripten/emscripten.h>

// The page gives its keeper of the drawing buffer to the module as `frames`;
// a page without one (a test page that only draws) keeps its buffer as it is.
EM_JS(void, pageFrameShown, (int play, int continues), {
    if (Module["frames"]) Module["frames"].frameShown(Boolean(play), Boolean(continues));
});

void tellPageFrameShown(bool play, bool continues) { pageFrameShown(play ? 1 : 0, continues ? 1 : 0); }
