#pragma once

#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/Graphics/RenderWindow.hpp>
#include <SFML/Graphics/Vertex.hpp>
#include <vector>

#include "view/display_list.h"
#include "view/draw_types.h"

// Buffers that keep their memory from frame to frame: the circles' triangles
// as the view makes them, and the run being drawn in SFML's vertices.
struct DrawScratch {
    std::vector<Vertex> triangles;
    std::vector<sf::Vertex> vertices;
};

// Sends a display list to any render target, each run as one draw call. A
// veil that covers the target opaquely is drawn as a clear. Returns the
// number of draw calls.
std::size_t drawDisplayList(sf::RenderTarget& target, const DisplayList& list,
                            DrawScratch& scratch);
std::size_t drawDisplayList(sf::RenderTarget& target, const DisplayList& list);

// The picture that survives from frame to frame. Light trails fade the last
// frame instead of erasing it, and a window's back buffer need not keep it
// after display(), so such frames are drawn into an off-screen texture and
// copied to the window. A frame that erases everything before it needs no
// past and goes straight to the window.
class FrameCanvas {
public:
    // Returns false if no off-screen target could be made.
    bool resize(unsigned width, unsigned height);
    void present(const DisplayList& list, sf::RenderWindow& window);
    // Shows the last frame presented again, as it was, with `overlay` drawn
    // over it: a paused game's picture.
    void presentAgain(const DisplayList& last, const DisplayList& overlay, sf::RenderWindow& window);

private:
    void copyTextureTo(sf::RenderWindow& window);

    sf::RenderTexture texture_;
    bool textureHoldsLastFrame_ = false;
    DrawScratch scratch_;
};
