// The least a page can do to show the game's pace in WebGL, as a floor for the
// game's own cost in the browser: at the game's 20 frames a second (a 50 ms
// timeout after each frame's work), with the game's context settings,
//   #clear   clears an 800 x 600 canvas to black, as a frame that erases all;
//   #trails  veils a framebuffer of its own with the late levels' translucent
//            black and copies it to the canvas, as the game keeps its trails
//            (src/platform/web/webgl_canvas.cpp), with no lines on top;
//   #lines   clears the canvas and draws as many lines as the title does, of
//            the same lengths on the whole, in one call, as the desktop's
//            benchmark draws a frame's lines (BM_FlushBatched): the least a
//            page can do to show the title's picture.
// With ?buffer=WxH&shown=WxH the canvas's drawing buffer is W x H pixels and
// it is shown W x H CSS pixels, as the game's page sizes its canvas on a
// screen of many pixels; otherwise 800 x 600 shown as such.

const kPauseAfterFrameMs = 50;
const kTrailsVeilAlpha = 50 / 255; // the veil of level 40 and later
const kPictureSize = [800, 600]; // the game's own coordinates
// The title's 355 lines, as its vertex buffer holds them at 800 x 600: the
// tunnel's 107, from 23 to 261 pixels long (10,000 in all), and the 248
// strokes of its letters, 16 pixels on average (4,000 in all).
const kTunnelLines = 107;
const kLetterStrokes = 248;
const kStrokeLength = 16;

const canvas = document.getElementById("floor");
const sizeOf = (text) => /^(\d+)x(\d+)$/.exec(text ?? "")?.slice(1).map(Number);
const query = new URLSearchParams(location.search);
const buffer = sizeOf(query.get("buffer"));
const shown = sizeOf(query.get("shown"));
if (buffer) [canvas.width, canvas.height] = buffer;
if (shown) [canvas.style.width, canvas.style.height] = shown.map((value) => `${value}px`);
const gl = canvas.getContext("webgl", {
    alpha: false, depth: false, stencil: false, antialias: false, preserveDrawingBuffer: false,
});

function program(vertexSource, fragmentSource) {
    const made = gl.createProgram();
    for (const [kind, source] of [[gl.VERTEX_SHADER, vertexSource], [gl.FRAGMENT_SHADER, fragmentSource]]) {
        const shader = gl.createShader(kind);
        gl.shaderSource(shader, source);
        gl.compileShader(shader);
        gl.attachShader(made, shader);
    }
    gl.linkProgram(made);
    if (!gl.getProgramParameter(made, gl.LINK_STATUS)) throw new Error(gl.getProgramInfoLog(made));
    return made;
}

// Two triangles over the whole canvas, in the 0..1 corners the copy uses.
function cornerBuffer() {
    const buffer = gl.createBuffer();
    gl.bindBuffer(gl.ARRAY_BUFFER, buffer);
    gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([0, 0, 1, 0, 1, 1, 0, 0, 1, 1, 0, 1]), gl.STATIC_DRAW);
    return buffer;
}

function clearToBlack() {
    gl.clearColor(0, 0, 0, 1);
    gl.clear(gl.COLOR_BUFFER_BIT);
}

function trailsFrame() {
    const corners = cornerBuffer();
    const veil = program(
        "attribute vec2 corner; void main() { gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0); }",
        `precision mediump float; void main() { gl_FragColor = vec4(0.0, 0.0, 0.0, ${kTrailsVeilAlpha}); }`);
    const copy = program(
        "attribute vec2 corner; varying vec2 at; void main() { gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0); at = corner; }",
        "precision highp float; uniform sampler2D picture; varying vec2 at; void main() { gl_FragColor = texture2D(picture, at); }");

    const texture = gl.createTexture();
    gl.bindTexture(gl.TEXTURE_2D, texture);
    for (const parameter of [gl.TEXTURE_MIN_FILTER, gl.TEXTURE_MAG_FILTER]) {
        gl.texParameteri(gl.TEXTURE_2D, parameter, gl.NEAREST);
    }
    for (const parameter of [gl.TEXTURE_WRAP_S, gl.TEXTURE_WRAP_T]) {
        gl.texParameteri(gl.TEXTURE_2D, parameter, gl.CLAMP_TO_EDGE);
    }
    gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, canvas.width, canvas.height, 0, gl.RGBA, gl.UNSIGNED_BYTE, null);
    const framebuffer = gl.createFramebuffer();
    gl.bindFramebuffer(gl.FRAMEBUFFER, framebuffer);
    gl.framebufferTexture2D(gl.FRAMEBUFFER, gl.COLOR_ATTACHMENT0, gl.TEXTURE_2D, texture, 0);
    clearToBlack();

    const draw = (chosen) => {
        gl.useProgram(chosen);
        const corner = gl.getAttribLocation(chosen, "corner");
        gl.bindBuffer(gl.ARRAY_BUFFER, corners);
        gl.enableVertexAttribArray(corner);
        gl.vertexAttribPointer(corner, 2, gl.FLOAT, false, 0, 0);
        gl.drawArrays(gl.TRIANGLES, 0, 6);
        gl.disableVertexAttribArray(corner);
    };
    return () => {
        gl.bindFramebuffer(gl.FRAMEBUFFER, framebuffer);
        gl.enable(gl.BLEND);
        gl.blendFuncSeparate(gl.SRC_ALPHA, gl.ONE_MINUS_SRC_ALPHA, gl.ONE, gl.ONE_MINUS_SRC_ALPHA);
        draw(veil);
        gl.bindFramebuffer(gl.FRAMEBUFFER, null);
        gl.disable(gl.BLEND);
        gl.activeTexture(gl.TEXTURE0);
        gl.bindTexture(gl.TEXTURE_2D, texture);
        draw(copy);
    };
}

// The title's number of lines at its lengths, in the picture's pixels: spokes
// of the tunnel around the middle, 23 to 165 pixels long (94 on average), and
// letters' strokes in rows, across, down and aslant by turns.
function titleLikeLines() {
    const ends = [];
    const [width, height] = kPictureSize;
    for (let i = 0; i < kTunnelLines; i += 1) {
        const angle = (2 * Math.PI * i) / kTunnelLines;
        const [inner, outer] = [40, 40 + 23 + (142 * i) / (kTunnelLines - 1)];
        const [x, y] = [Math.cos(angle), Math.sin(angle)];
        ends.push([width / 2 + inner * x, height / 2 + inner * y], [width / 2 + outer * x, height / 2 + outer * y]);
    }
    const steps = [[kStrokeLength, 0], [0, kStrokeLength], [kStrokeLength * Math.SQRT1_2, kStrokeLength * Math.SQRT1_2]];
    for (let i = 0; i < kLetterStrokes; i += 1) {
        const [x, y] = [20 + (i % 40) * 19, 20 + Math.floor(i / 40) * 24];
        const [dx, dy] = steps[i % steps.length];
        ends.push([x, y], [x + dx, y + dy]);
    }
    return ends;
}

// A line as the game's quad on a larger drawing buffer: two triangles one
// pixel of the picture wide, reaching half a pixel past each end
// (src/platform/web/draw_batch.cpp).
function lineQuad([from, to]) {
    const [dx, dy] = [to[0] - from[0], to[1] - from[1]];
    const scale = 0.5 / Math.hypot(dx, dy);
    const [alongX, alongY] = [dx * scale, dy * scale];
    const [acrossX, acrossY] = [-alongY, alongX];
    const a = [from[0] - alongX + acrossX, from[1] - alongY + acrossY];
    const b = [from[0] - alongX - acrossX, from[1] - alongY - acrossY];
    const c = [to[0] + alongX + acrossX, to[1] + alongY + acrossY];
    const d = [to[0] + alongX - acrossX, to[1] + alongY - acrossY];
    return [a, b, c, c, b, d];
}

// The game's vertices: two floats of position in the picture's pixels and
// four bytes of colour (white), drawn by the game's shader with its blending,
// uploaded each frame as the game uploads its moving picture. At the
// picture's own size the lines are the GPU's lines; larger, they are quads.
function linesFrame() {
    const colored = program(
        `attribute vec2 position; attribute vec4 color; uniform vec2 pixelToClip; varying vec4 vertexColor;
         void main() {
             gl_Position = vec4(position.x * pixelToClip.x - 1.0, 1.0 - position.y * pixelToClip.y, 0.0, 1.0);
             vertexColor = color;
         }`,
        "precision mediump float; varying vec4 vertexColor; void main() { gl_FragColor = vertexColor; }");
    const ends = titleLikeLines();
    const hairlines = canvas.width === kPictureSize[0] && canvas.height === kPictureSize[1];
    const points = [];
    for (let i = 0; i < ends.length; i += 2) {
        points.push(...(hairlines ? [ends[i], ends[i + 1]] : lineQuad([ends[i], ends[i + 1]])));
    }
    const bytes = new ArrayBuffer(points.length * 12);
    const positions = new Float32Array(bytes);
    new Uint32Array(bytes).fill(0xffffffff);
    points.forEach(([x, y], i) => positions.set([x, y], 3 * i));
    const vertices = new Uint8Array(bytes);

    const buffer = gl.createBuffer();
    const position = gl.getAttribLocation(colored, "position");
    const color = gl.getAttribLocation(colored, "color");
    const pixelToClip = gl.getUniformLocation(colored, "pixelToClip");
    const mode = hairlines ? gl.LINES : gl.TRIANGLES;
    return () => {
        gl.bindBuffer(gl.ARRAY_BUFFER, buffer);
        gl.bufferData(gl.ARRAY_BUFFER, vertices, gl.STREAM_DRAW);
        clearToBlack();
        gl.useProgram(colored);
        gl.uniform2f(pixelToClip, 2 / kPictureSize[0], 2 / kPictureSize[1]);
        gl.enableVertexAttribArray(position);
        gl.enableVertexAttribArray(color);
        gl.vertexAttribPointer(position, 2, gl.FLOAT, false, 12, 0);
        gl.vertexAttribPointer(color, 4, gl.UNSIGNED_BYTE, true, 12, 8);
        gl.enable(gl.BLEND);
        gl.blendFuncSeparate(gl.SRC_ALPHA, gl.ONE_MINUS_SRC_ALPHA, gl.ONE, gl.ONE_MINUS_SRC_ALPHA);
        gl.drawArrays(mode, 0, points.length);
        gl.disableVertexAttribArray(position);
        gl.disableVertexAttribArray(color);
    };
}

const floors = { "#clear": () => clearToBlack, "#trails": trailsFrame, "#lines": linesFrame };
const makeFrame = floors[location.hash];
if (!gl || !makeFrame) {
    document.body.dataset.state = "unsupported";
} else {
    const frame = makeFrame();
    const loop = () => {
        frame();
        setTimeout(loop, kPauseAfterFrameMs);
    };
    loop();
    document.body.dataset.state = "running";
}
