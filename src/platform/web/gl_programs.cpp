/*
 * Builds the two GL programs from the shader texts held here. Each build compiles a vertex and a
 * fragment shader, links them, and then looks up the locations the drawing code needs by name. A
 * failure at any stage is printed to stderr and passed up as 0, the name GL gives to no object. A
 * current GL context is needed throughout.
 */
#include "platform/web/gl_programs.h"

#include <cstdio>

namespace {

// Positions arrive in pixels with y growing downward, as the view makes them;
// clip space has y growing upward.
constexpr const char* kColorVertexShader = R"(
attribute vec2 position;
attribute vec4 color;
uniform vec2 pixelToClip;
varying vec4 vertexColor;
void main() {
    gl_Position = vec4(position.x * pixelToClip.x - 1.0, 1.0 - position.y * pixelToClip.y, 0.0, 1.0);
    vertexColor = color;
}
)";

// GLSL ES gives floats no default precision in a fragment shader, so it has to be declared.
constexpr const char* kColorFragmentShader = R"(
precision mediump float;
varying vec4 vertexColor;
void main() {
    gl_FragColor = vertexColor;
}
)";

// Corners run from 0 to 1 and serve twice: stretched to -1..1 they are clip positions, and
// unchanged they are texture coordinates. Corner (0, 0) thus puts the texture's first texel at the
// bottom left.
constexpr const char* kCopyVertexShader = R"(
attribute vec2 corner;
varying vec2 texturePosition;
void main() {
    gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
    texturePosition = corner;
}
)";

// High precision where the GPU has it: a texture coordinate in medium
// precision can miss a texel of an 800-pixel-wide texture.
constexpr const char* kCopyFragmentShader = R"(
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif
uniform sampler2D picture;
varying vec2 texturePosition;
void main() {
    gl_FragColor = texture2D(picture, texturePosition);
}
)";

// Returns 0 after a failure, with the shader already deleted. A log longer than the buffer is cut
// short.
GLuint compile(GLenum kind, const char* source) {
    const GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint compiled = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled == GL_TRUE) return shader;
    char log[512] = "";
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    std::fprintf(stderr, "A shader of the picture did not compile: %s\n", log);
    glDeleteShader(shader);
    return 0;
}

GLuint link(const char* vertexSource, const char* fragmentSource) {
    // Both are compiled before either is checked, so one run prints the errors of both.
    const GLuint vertex = compile(GL_VERTEX_SHADER, vertexSource);
    const GLuint fragment = compile(GL_FRAGMENT_SHADER, fragmentSource);
    GLuint program = 0;
    if (vertex != 0 && fragment != 0) {
        program = glCreateProgram();
        glAttachShader(program, vertex);
        glAttachShader(program, fragment);
        glLinkProgram(program);
        GLint linked = GL_FALSE;
        glGetProgramiv(program, GL_LINK_STATUS, &linked);
        if (linked != GL_TRUE) {
            std::fprintf(stderr, "The picture's shaders did not link.\n");
            glDeleteProgram(program);
            program = 0;
        }
    }
    // The program keeps what it needs; the shaders themselves can go.
    glDeleteShader(vertex);
    // Deleting shader 0 is silently ignored, so the calls need no check after a failed compile.
    glDeleteShader(fragment);
    return program;
}

}  // namespace

ColorProgram buildColorProgram() {
    ColorProgram built;
    built.program = link(kColorVertexShader, kColorFragmentShader);
    // The locations keep their -1 here, since asking a program of 0 for them would be a GL error.
    if (built.program == 0) return built;
    built.position = glGetAttribLocation(built.program, "position");
    built.color = glGetAttribLocation(built.program, "color");
    // The vertex shader multiplies by this and then shifts by 1, so the scale must be 2 over the
    // picture's size: at a width of 800, x = 800 gives 2 - 1 = 1, the right edge.
    built.pixelToClip = glGetUniformLocation(built.program, "pixelToClip");
    return built;
}

CopyProgram buildCopyProgram() {
    CopyProgram built;
    built.program = link(kCopyVertexShader, kCopyFragmentShader);
    if (built.program == 0) return built;
    // The names here must match those in the shader text: GL answers an unknown one with -1, and
    // nothing is printed.
    built.corner = glGetAttribLocation(built.program, "corner");
    built.texture = glGetUniformLocation(built.program, "picture");
    return built;
}
