// The least a page can do to show the game's pace in WebGL, as a floor for the
// game's own cost in the browser: at the game's 20 frames a second (a 50 ms
// timeout after each frame's work), with the game's context settings,
//   #clear   clears an 800 x 600 canvas to black, as a frame that erases all;
//   #trails  veils a framebuffer of its own with the late levels' translucent
//            black and copies it to the canvas, as the game keeps its trails
//            (src/platform/web/webgl_canvas.cpp), with no lines on top.
// With ?buffer=WxH&shown=WxH the canvas's drawing buffer is W x H pixels and
// it is shown W x H CSS pixels, as the game's page sizes its canvas on a
// screen of many pixels; otherwise 800 x 600 shown as such.

const kPauseAfterFrameMs = 50;
const kTrailsVeilAlpha = 50 / 255; // the veil of level 40 and later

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

const floors = { "#clear": () => clearToBlack, "#trails": trailsFrame };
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
