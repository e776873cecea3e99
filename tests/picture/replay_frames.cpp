// The browser's half of the pixel-agreement test: reads the recorded display
// lists and presents them in order with the web platform's WebGlCanvas, one
// frame per call, as the game presents its frames.
#include <emscripten/emscripten.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "picture/display_list_file.h"
#include "platform/web/webgl_canvas.h"

namespace {

RecordedFrames recorded;
std::unique_ptr<WebGlCanvas> canvas;
std::size_t next = 0;
std::string error;

int refuse(const std::string& reason) {
    error = reason;
    return -1;
}

}  // namespace

extern "C" {

// Reads a display-list file and opens the canvas "#game", which must be the
// recorded picture's size. Returns the number of frames, or -1 with the
// reason in replay_error().
EMSCRIPTEN_KEEPALIVE int replay_load(const std::uint8_t* bytes, int size) {
    canvas.reset();
    next = 0;
    if (!decodeFrames(bytes, static_cast<std::size_t>(size), recorded, error)) return -1;
    int width = 0;
    int height = 0;
    emscripten_get_canvas_element_size("#game", &width, &height);
    if (static_cast<std::uint32_t>(width) != recorded.width ||
        static_cast<std::uint32_t>(height) != recorded.height) {
        return refuse("the canvas is " + std::to_string(width) + "x" + std::to_string(height) +
                      ", the frames " + std::to_string(recorded.width) + "x" +
                      std::to_string(recorded.height));
    }
    auto fresh = std::make_unique<WebGlCanvas>();
    if (!fresh->create("#game")) return refuse("no WebGL canvas");
    canvas = std::move(fresh);
    return static_cast<int>(recorded.frames.size());
}

// Presents the next frame; returns how many are left, or -1 if none was loaded.
EMSCRIPTEN_KEEPALIVE int replay_present_next() {
    if (!canvas || next >= recorded.frames.size()) return -1;
    canvas->present(recorded.frames[next++]);
    return static_cast<int>(recorded.frames.size() - next);
}

EMSCRIPTEN_KEEPALIVE const char* replay_error() { return error.c_str(); }

}  // extern "C"
