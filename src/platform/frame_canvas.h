#pragma once

#include <SFML/Graphics/CircleShape.hpp>
#include <SFML/Graphics/RectangleShape.hpp>
#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/Graphics/RenderWindow.hpp>

#include "view/display_list.h"

// Sends a display list to any render target: each run of lines as one batch.
// Returns the number of draw calls made.
std::size_t drawDisplayList(sf::RenderTarget& target, const DisplayList& list);

// The picture that survives from frame to frame. Light trails fade the last
// frame instead of erasing it, and a window's back buffer need not keep it
// after display(), so frames are drawn into an off-screen texture that is
// never cleared and copied to the window.
class FrameCanvas {
public:
    // Returns false if no off-screen target could be made.
    bool resize(unsigned width, unsigned height);
    void present(const DisplayList& list, sf::RenderWindow& window);

private:
    sf::RenderTexture texture_;
};
