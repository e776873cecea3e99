#pragma once

#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/Graphics/RenderWindow.hpp>
#include <SFML/Graphics/Vertex.hpp>
#include <SFML/Graphics/View.hpp>
#include <vector>

#include "view/display_list.h"
#include "view/draw_types.h"
#include "view/picture_fit.h"

// Buffers that keep their memory from frame to frame: the circles' triangles
// as the view makes them, and the run being drawn in SFML's vertices.
struct DrawScratch {
    std::vector<Vertex> triangles;
    std::vector<sf::Vertex> vertices;
};

// How a line reaches the target: as the GPU's one-pixel line, which is the
// picture's own line where the target shows the picture at its size or
// smaller, or as a quad one picture pixel wide, so that a picture drawn
// larger keeps the look of its lines.
enum class LineDrawing { Hairlines, Quads };

// Sends a display list to any render target through the target's view, each
// run as one draw call. A veil that covers the whole view opaquely is drawn
// as a clear, of the whole target. Returns the number of draw calls.
std::size_t drawDisplayList(sf::RenderTarget& target, const DisplayList& list,
                            DrawScratch& scratch, LineDrawing lines = LineDrawing::Hairlines);
std::size_t drawDisplayList(sf::RenderTarget& target, const DisplayList& list);

// The picture that survives from frame to frame, shown in the window at the
// largest size that keeps its shape, centred between black bars: the display
// list stays in the picture's own 800 x 600 pixels and the canvas scales it,
// so every line is drawn at the window's own pixels. Light trails fade the
// last frame instead of erasing it, and a window's back buffer need not keep
// it after display(), so such frames are drawn into an off-screen texture as
// large as the picture's box in the window and copied there. A frame that
// erases everything before it needs no past and goes straight to the window.
class FrameCanvas {
public:
    FrameCanvas();  // fitted to a window of the picture's size until resized
    // Fits the picture into a window of this size. Returns false if no
    // off-screen target could be made; a window of no size (minimised) keeps
    // the picture as it was.
    bool resize(unsigned width, unsigned height);
    void present(const DisplayList& list, sf::RenderWindow& window);
    // Shows the last frame presented again, as it was, with `overlay` drawn
    // over it: a paused game's picture.
    void presentAgain(const DisplayList& last, const DisplayList& overlay, sf::RenderWindow& window);

private:
    void fitTo(Point window);
    void copyTextureTo(sf::RenderWindow& window);

    sf::RenderTexture texture_;
    bool textureHoldsLastFrame_ = false;
    PictureFit fit_{{0, 0}, kPictureSize, 1};
    sf::View windowPixels_;  // one unit a pixel of the whole window
    sf::View pictureBox_;    // the picture's pixels, in its box in the window
    LineDrawing lines_ = LineDrawing::Hairlines;
    DrawScratch scratch_;
};
