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

// Reads a display-list file and opens the canvas "#game", whose drawing
// buffer must be the recorded picture's size times a whole scale, the same
// across and down. Returns the number of frames, or -1 with the reason in
// replay_error().
EMSCRIPTEN_KEEPALIVE int replay_load(const std::uint8_t* bytes, int size) {
    canvas.reset();
    next = 0;
    if (!decodeFrames(bytes, static_cast<std::size_t>(size), recorded, error)) return -1;
    int width = 0;
    int height = 0;
    emscripten_get_canvas_element_size("#game", &width, &height);
    const auto across = static_cast<std::uint32_t>(width);
    const auto down = static_cast<std::uint32_t>(height);
    const bool wholeScale = width > 0 && height > 0 && recorded.width > 0 && recorded.height > 0 &&
                            across % recorded.width == 0 &&
                            across / recorded.width * recorded.height == down;
    if (!wholeScale) {
        return refuse("the canvas is " + std::to_string(width) + "x" + std::to_string(height) +
                      ", the frames " + std::to_string(recorded.width) + "x" +
                      std::to_string(recorded.height) + ": not a whole scale of them");
    }
    auto fresh = std::make_unique<WebGlCanvas>();
    const Point pictureSize{static_cast<float>(recorded.width), static_cast<float>(recorded.height)};
    if (!fresh->create("#game", pictureSize)) return refuse("no WebGL canvas");
    canvas = std::move(fresh);
    return static_cast<int>(recorded.frames.size());
}

// Presents the next frame; returns how many are left, or -1 if none was
// loaded. The drawing buffer holds the frame until the task ends.
EMSCRIPTEN_KEEPALIVE int replay_present_next() {
    if (!canvas || next >= recorded.frames.size()) return -1;
    canvas->present(recorded.frames[next++]);
    return static_cast<int>(recorded.frames.size() - next);
}

EMSCRIPTEN_KEEPALIVE const char* replay_error() { return error.c_str(); }

}  // extern "C"
