// Records consecutive frames of a seeded game as display lists, for the
// browser to draw, and draws the same lists in the desktop's window with its
// FrameCanvas, saving what the window shows: the two pictures are compared
// by tests/web/test_picture.mjs. Needs an X display (Xvfb will do).
//
// Usage: zelmur_record_frames SCENE FRAMES LISTS-FILE PICTURE.png
#include <SFML/Graphics/RenderWindow.hpp>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "picture/display_list_file.h"
#include "picture/recorded_scenes.h"
#include "picture/window_picture.h"
#include "platform/desktop/frame_canvas.h"
#include "platform/desktop/window_setup.h"

namespace {

int usage() {
    std::fprintf(stderr, "usage: zelmur_record_frames %s FRAMES LISTS-FILE PICTURE.png\n",
                 sceneNames().c_str());
    return 2;
}

bool writeFile(const char* path, const std::vector<std::uint8_t>& bytes) {
    std::FILE* file = std::fopen(path, "wb");
    if (file == nullptr) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) return usage();
    const int frames = std::atoi(argv[2]);
    RecordedFrames recorded;
    if (frames < 1 || !recordScene(argv[1], frames, recorded)) return usage();
    if (!writeFile(argv[3], encodeFrames(recorded))) {
        std::fprintf(stderr, "cannot write %s\n", argv[3]);
        return 1;
    }

    sf::RenderWindow window;
    FrameCanvas canvas;
    if (!openGameWindow(window) || !canvas.resize(recorded.width, recorded.height)) {
        std::fputs("no window to draw in\n", stderr);
        return 1;
    }
    if (!waitUntilShown(window)) {
        std::fputs("the window was not shown\n", stderr);
        return 1;
    }
    for (const DisplayList& list : recorded.frames) canvas.present(list, window);
    const bool saved = saveShownPicture(window, argv[4]);
    window.close();
    return saved ? 0 : 1;
}
