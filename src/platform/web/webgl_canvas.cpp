#include "platform/web/webgl_canvas.h"

#include <cstddef>

namespace {

// SFML's BlendAlpha, with which the desktop draws everything: colour
// src * srcAlpha + dst * (1 - srcAlpha), alpha src + dst * (1 - srcAlpha).
void blendAsTheDesktop() {
    glEnable(GL_BLEND);
    glBlendEquation(GL_FUNC_ADD);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

void clearToBlack() {
    glClearColor(0.f, 0.f, 0.f, 1.f);
    glClear(GL_COLOR_BUFFER_BIT);
}

}  // namespace

WebGlCanvas::~WebGlCanvas() {
    if (context_ <= 0) return;
    emscripten_webgl_make_context_current(context_);
    deleteTrails();
    glDeleteBuffers(1, &vertexBuffer_);
    glDeleteBuffers(1, &cornerBuffer_);
    glDeleteProgram(colorProgram_.program);
    glDeleteProgram(copyProgram_.program);
    emscripten_webgl_destroy_context(context_);
}

bool WebGlCanvas::create(const char* selector, Point pictureSize) {
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.majorVersion = 1;
    attributes.minorVersion = 0;
    // An opaque picture without depth, stencil or smoothing, as the desktop's window.
    attributes.alpha = EM_FALSE;
    attributes.depth = EM_FALSE;
    attributes.stencil = EM_FALSE;
    attributes.antialias = EM_FALSE;
    // Trails live in a framebuffer of their own, so the canvas needs no past.
    attributes.preserveDrawingBuffer = EM_FALSE;
    attributes.enableExtensionsByDefault = EM_FALSE;
    context_ = emscripten_webgl_create_context(selector, &attributes);
    if (context_ <= 0) return false;
    selector_ = selector;
    pictureSize_ = pictureSize;
    emscripten_webgl_make_context_current(context_);
    ready_ = makeResources();
    return ready_;
}

bool WebGlCanvas::makeResources() {
    colorProgram_ = buildColorProgram();
    copyProgram_ = buildCopyProgram();
    if (colorProgram_.program == 0 || copyProgram_.program == 0) return false;

    glGenBuffers(1, &vertexBuffer_);
    glGenBuffers(1, &cornerBuffer_);
    // Two triangles over the whole canvas, for the copy.
    const GLfloat corners[] = {0, 0, 1, 0, 1, 1, 0, 0, 1, 1, 0, 1};
    glBindBuffer(GL_ARRAY_BUFFER, cornerBuffer_);
    glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);

    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    return makeTrails();
}

// The trails' texture and framebuffer, as large as the drawing buffer.
bool WebGlCanvas::makeTrails() {
    int width = 0;
    int height = 0;
    emscripten_get_canvas_element_size(selector_, &width, &height);
    bufferSize_ = {static_cast<float>(width), static_cast<float>(height)};
    trailsHoldLastFrame_ = false;
    if (width <= 0 || height <= 0) return false;

    // Copied texel for texel, so nearest sampling and no mipmaps.
    glGenTextures(1, &trailsTexture_);
    glBindTexture(GL_TEXTURE_2D, trailsTexture_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);

    glGenFramebuffers(1, &trailsFramebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, trailsFramebuffer_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, trailsTexture_, 0);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);
    return complete;
}

void WebGlCanvas::deleteTrails() {
    glDeleteFramebuffers(1, &trailsFramebuffer_);
    glDeleteTextures(1, &trailsTexture_);
    trailsFramebuffer_ = trailsTexture_ = 0;
}

bool WebGlCanvas::resize() {
    // A lost context has nothing to resize; its restore reads the new size.
    if (context_ <= 0 || colorProgram_.program == 0) return false;
    emscripten_webgl_make_context_current(context_);
    deleteTrails();
    ready_ = makeTrails();
    return ready_;
}

// At the picture's own size the GPU's line is the desktop's; larger, a line
// is a quad as wide as a pixel of the picture.
LineShape WebGlCanvas::lineShape() const {
    return bufferSize_ == pictureSize_ ? LineShape::Hairlines : LineShape::Quads;
}

void WebGlCanvas::upload(const DisplayList& list) {
    batchDisplayList(list, pictureSize_, lineShape(), batch_);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(batch_.vertices.size() * sizeof(Vertex)),
                 batch_.vertices.data(), GL_STREAM_DRAW);
}

void WebGlCanvas::present(const DisplayList& list) {
    if (!ready_) return;
    emscripten_webgl_make_context_current(context_);
    upload(list);

    if (startsWithOpaqueVeil(list, pictureSize_)) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        drawSteps();
        trailsHoldLastFrame_ = false;
    } else {
        // Trails: the framebuffer keeps the past. When it has just been made,
        // or the frames before went straight to the canvas, it starts from black.
        glBindFramebuffer(GL_FRAMEBUFFER, trailsFramebuffer_);
        if (!trailsHoldLastFrame_) clearToBlack();
        drawSteps();
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        copyTrailsToCanvas();
        trailsHoldLastFrame_ = true;
    }
}

void WebGlCanvas::presentAgain(const DisplayList& last, const DisplayList& overlay) {
    if (!ready_) return;
    emscripten_webgl_make_context_current(context_);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (trailsHoldLastFrame_) {
        copyTrailsToCanvas();
    } else {
        // A frame that erased everything before it looks the same drawn again.
        upload(last);
        clearToBlack();
        drawSteps();
    }
    upload(overlay);
    drawSteps();
}

void WebGlCanvas::lose() { ready_ = false; }

bool WebGlCanvas::restore() {
    if (context_ <= 0) return false;
    emscripten_webgl_make_context_current(context_);
    // The old names died with the old context; deleting them would be an error.
    colorProgram_ = {};
    copyProgram_ = {};
    vertexBuffer_ = cornerBuffer_ = trailsTexture_ = trailsFramebuffer_ = 0;
    trailsHoldLastFrame_ = false;
    ready_ = makeResources();
    return ready_;
}

void WebGlCanvas::drawSteps() {
    glUseProgram(colorProgram_.program);
    // The picture's pixels fill the viewport, which is the whole buffer.
    glUniform2f(colorProgram_.pixelToClip, 2.f / pictureSize_.x, 2.f / pictureSize_.y);
    // The vertices go to the GPU as the view made them: two floats, four bytes.
    const auto position = static_cast<GLuint>(colorProgram_.position);
    const auto color = static_cast<GLuint>(colorProgram_.color);
    glEnableVertexAttribArray(position);
    glEnableVertexAttribArray(color);
    glVertexAttribPointer(position, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<const void*>(offsetof(Vertex, position)));
    glVertexAttribPointer(color, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                          reinterpret_cast<const void*>(offsetof(Vertex, color)));
    blendAsTheDesktop();
    for (const DrawStep& step : batch_.steps) {
        const auto first = static_cast<GLint>(step.first);
        const auto count = static_cast<GLsizei>(step.count);
        switch (step.kind) {
            case DrawStep::Kind::Clear:
                clearToBlack();
                break;
            case DrawStep::Kind::Lines:
                glDrawArrays(GL_LINES, first, count);
                break;
            case DrawStep::Kind::Triangles:
                glDrawArrays(GL_TRIANGLES, first, count);
                break;
        }
    }
    glDisableVertexAttribArray(position);
    glDisableVertexAttribArray(color);
}

void WebGlCanvas::copyTrailsToCanvas() {
    glUseProgram(copyProgram_.program);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, trailsTexture_);
    glUniform1i(copyProgram_.texture, 0);
    glBindBuffer(GL_ARRAY_BUFFER, cornerBuffer_);
    const auto corner = static_cast<GLuint>(copyProgram_.corner);
    glEnableVertexAttribArray(corner);
    glVertexAttribPointer(corner, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    // The texture is opaque, so copying it needs no blending.
    glDisable(GL_BLEND);
    glDrawArrays(GL_TRIANGLES, 0, 6);
    glDisableVertexAttribArray(corner);
}
