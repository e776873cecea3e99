#pragma once

#include <GLES2/gl2.h>

// The two shader programs of the picture: one draws the display list's
// coloured vertices in window pixels, one copies the trails' texture to the
// canvas texel for pixel.
struct ColorProgram {
    GLuint program = 0;
    GLint position = -1;     // attribute: a vertex's position in pixels
    GLint color = -1;        // attribute: its colour, four bytes
    GLint pixelToClip = -1;  // uniform: scale from pixels to clip space
};

struct CopyProgram {
    GLuint program = 0;
    GLint corner = -1;   // attribute: a corner of the canvas, 0..1
    GLint texture = -1;  // uniform: the texture unit to copy from
};

// Return a program of 0 where the browser's GL refuses to build them.
[[nodiscard]] ColorProgram buildColorProgram();
[[nodiscard]] CopyProgram buildCopyProgram();
