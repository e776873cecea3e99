#pragma once

#include <GLES2/gl2.h>
#include <emscripten/html5_webgl.h>

#include "platform/web/draw_batch.h"
#include "platform/web/gl_programs.h"
#include "view/display_list.h"

// The game's picture in a page's canvas, through WebGL 1, drawn as the
// desktop draws it: lines one pixel wide, circles as the triangles of their
// outlines, the veil blended over what is there.
//
// The picture keeps its own coordinates (800 x 600) whatever the size of the
// canvas's drawing buffer, which the page makes as large as the canvas is on
// screen, in the screen's own pixels: the shader scales the picture to the
// buffer, and a line stays one pixel of the picture wide, so a screen of
// many pixels shows it sharper, never softer.
//
// Light trails fade the last frame instead of erasing it, and a canvas need
// not keep its picture between frames, so such frames are drawn into a
// framebuffer of their own and copied to the canvas. A frame that erases
// everything before it needs no past and goes straight to the canvas.
class WebGlCanvas {
  public:
    WebGlCanvas() = default;
    ~WebGlCanvas();
    WebGlCanvas(const WebGlCanvas&) = delete;
    WebGlCanvas& operator=(const WebGlCanvas&) = delete;

    // Draws the picture of `pictureSize` into the canvas that `selector`
    // names ("#game"), scaled to its drawing buffer. Returns false where the
    // browser gives no WebGL.
    bool create(const char* selector, Point pictureSize);
    // The page changed the size of the canvas's drawing buffer, which
    // erased it: the picture follows; the trails start over. Returns false
    // if the picture cannot be made at the new size.
    bool resize();
    void present(const DisplayList& list);
    // Shows the last frame presented again, as it was, with `overlay` drawn
    // over it: a paused game's picture.
    void presentAgain(const DisplayList& last, const DisplayList& overlay);

    // The browser took the context away: nothing is drawn until it is back.
    void lose();
    // The context is back, empty: makes everything again. The trails start
    // over. Returns false if the picture cannot be made.
    bool restore();

  private:
    bool makeResources();
    bool makeTrails();
    void deleteTrails();
    [[nodiscard]] LineShape lineShape() const;
    void upload(const DisplayList& list);
    void drawSteps();
    void copyTrailsToCanvas();

    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context_ = 0;
    bool ready_ = false;  // everything made: frames may be drawn
    const char* selector_ = "";
    Point pictureSize_{0, 0};  // the game's coordinates
    Point bufferSize_{0, 0};   // the drawing buffer's pixels
    ColorProgram colorProgram_;
    CopyProgram copyProgram_;
    GLuint vertexBuffer_ = 0;
    GLuint cornerBuffer_ = 0;
    GLuint trailsTexture_ = 0;
    GLuint trailsFramebuffer_ = 0;
    bool trailsHoldLastFrame_ = false;
    DrawBatch batch_;
};
