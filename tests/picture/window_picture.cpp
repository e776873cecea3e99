#include "picture/window_picture.h"

#include <SFML/Config.hpp>
#include <SFML/Graphics/Image.hpp>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <thread>
#include <vector>

#include "platform/desktop/sfml_compat.h"

// After SFML's headers: Xlib's macros would clash with their names.
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

// A connection of this program's own to the X server SFML draws on.
class XConnection {
  public:
    // A null name means the server in the DISPLAY variable. Opening may fail and leave null, so
    // callers test get() first.
    XConnection() : display_(XOpenDisplay(nullptr)) {}
    ~XConnection() {
        if (display_ != nullptr) XCloseDisplay(display_);
    }
    // A copy would close the same connection a second time.
    XConnection(const XConnection&) = delete;
    XConnection& operator=(const XConnection&) = delete;

    [[nodiscard]] Display* get() const { return display_; }

  private:
    Display* display_;
};

// A channel's value, 0..255, from a pixel and the channel's mask.
std::uint8_t channel(unsigned long pixel, unsigned long mask) {
    // Without a set bit the loop below would find no end.
    if (mask == 0) return 0;
    int shift = 0;
    while (((mask >> shift) & 1) == 0) ++shift;
    const unsigned long most = mask >> shift;
    // Stretches the channel's own range to 0..255: under the mask 0xF800 the most is 31, so a
    // value of 16 gives 16 * 255 / 31 = 131. An 8-bit channel comes out unchanged.
    return static_cast<std::uint8_t>(((pixel & mask) >> shift) * 255 / most);
}

bool savePng(const std::vector<std::uint8_t>& rgba, unsigned width, unsigned height,
             const std::string& path) {
#if SFML_VERSION_MAJOR >= 3
    const sf::Image image({width, height}, rgba.data());
#else
    sf::Image image;
    image.create(width, height, rgba.data());
#endif
    return image.saveToFile(path);
}

// Waits until every frame's copy to the screen, sent on SFML's own
// connection to the X server (the one its OpenGL context draws through), has
// been carried out: the server answers that connection's XSync only once it
// has done all that came before. A read on another connection after that
// sees the last frame.
bool waitUntilDrawn(sf::RenderWindow& window) {
    if (!window.setActive(true)) return false;
    Display* const drawing = glXGetCurrentDisplay();
    if (drawing == nullptr) return false;
    glFinish();
    XSync(drawing, False);
    return true;
}

}  // namespace

bool waitUntilShown(sf::RenderWindow& window) {
    XConnection x;
    if (x.get() == nullptr) return false;
    // The server maps a window at once; a busy machine may keep the answer
    // back for seconds, only a server that never shows it for this long.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (;;) {
        discardEvents(window);
        XWindowAttributes attributes;
        if (XGetWindowAttributes(x.get(), nativeHandle(window), &attributes) != 0 &&
            attributes.map_state == IsViewable) {
            return true;
        }
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

bool saveShownPicture(sf::RenderWindow& window, const std::string& path) {
    XConnection x;
    if (x.get() == nullptr) {
        std::fputs("cannot open the X display to read the window\n", stderr);
        return false;
    }
    const unsigned width = window.getSize().x;
    const unsigned height = window.getSize().y;
    if (!waitUntilDrawn(window)) {
        std::fputs("the window's OpenGL context is not at hand to finish its frames\n", stderr);
        return false;
    }
    XImage* image =
        XGetImage(x.get(), nativeHandle(window), 0, 0, width, height, AllPlanes, ZPixmap);
    if (image == nullptr) {
        std::fputs("the X server gave no picture of the window\n", stderr);
        return false;
    }
    std::vector<std::uint8_t> rgba;
    rgba.reserve(std::size_t{width} * height * 4);
    for (unsigned y = 0; y < height; ++y) {
        for (unsigned x = 0; x < width; ++x) {
            const unsigned long pixel = XGetPixel(image, static_cast<int>(x), static_cast<int>(y));
            rgba.insert(rgba.end(),
                        {channel(pixel, image->red_mask), channel(pixel, image->green_mask),
                         channel(pixel, image->blue_mask), 255});
        }
    }
    XDestroyImage(image);
    if (!savePng(rgba, width, height, path)) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}
