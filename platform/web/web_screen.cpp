// The screen in a web page: with a GPU's WebGL the rows of the composed frame that changed and its colour
// table go to textures and the GPU does the blit; else the rows that changed are widened to RGBA for a 2D
// context.
#include "platform/web/web_screen.h"

#include <emscripten.h>
#include <wasm_simd128.h>

#include <cstring>

#include "display/frame_blit.h"
#include "display/rgb565.h"

namespace zelvo {

namespace {

constexpr int32_t kPitchBytes = kScreenWidth * 2;   // 1600: RGB565 lines, no padding
// The GPU draws the lines the blit writes as it does; the others black, as they stay in the back buffer.
static_assert(kFirstPictureLine >= 0 && kFirstPictureLine + 2 * kShownRows <= kScreenHeight);
static_assert(2 * kFrameWidth == kScreenWidth);

// 2 with WebGL drawn by a GPU (which blows the composed frame up 2 x 2 and looks its colours up, as
// BlitFrame does), 1 with a 2D context (the rows that changed widened to RGBA here), 0 without a canvas.
// WebGL drawn in software (no GPU, or one the browser will not use) takes the 2D context too: its
// full-size shader and the copies of its drawing buffer cost many times what the 2D canvas's changed rows
// do. The drawing buffer is kept, so the canvas can be read back between frames. Module.zelvoBack shows
// the page's tests the CPU blit of the frame last shown (Module._zelvo_blit_back, where the page has it).
EM_JS(int, zelvo_canvas_open, (int width, int height, const void* back, int allowGl, int firstLine, int rows), {
  const screen = document.getElementById("screen");
  if (!screen || !screen.getContext) return 0;
  screen.width = width;
  screen.height = height;
  Module.zelvoBack = () => {
    if (Module._zelvo_blit_back) Module._zelvo_blit_back();
    return new Uint16Array(HEAPU8.buffer, back, width * height);
  };
  const kept = Module.zelvoGl;
  if (allowGl && kept && kept.canvas === screen && !kept.isContextLost()) return 2;   // a restart: as set up
  const gl = allowGl && screen.getContext("webgl", {alpha: false, antialias: false, depth: false, stencil: false,
                                         premultipliedAlpha: false, preserveDrawingBuffer: true});
  const info = gl && gl.getExtension("WEBGL_debug_renderer_info");
  if (gl && !/SwiftShader|llvmpipe|softpipe|software|Basic Render/i.test(info && gl.getParameter(info.UNMASKED_RENDERER_WEBGL))) {
    const shader = (type, text) => {
      const s = gl.createShader(type);
      gl.shaderSource(s, text);
      gl.compileShader(s);
      gl.attachShader(program, s);
    };
    const program = gl.createProgram();
    shader(gl.VERTEX_SHADER, "attribute vec2 p;void main(){gl_Position=vec4(p,0.,1.);}");
    // Texture f holds the frame's shown rows (row 0 on top), one byte a pixel; texture c the colour
    // table, a line per value: the upper colour at texel 0, the lower at texel 2. Screen line y of the
    // picture (from line 64) is row y/2 in its upper colour when y is even, else the lower; the other
    // lines stay black. The 5 and 6 bits are widened as the 2D path does, top bits repeated: the GPU's
    // own widening rounds otherwise.
    shader(gl.FRAGMENT_SHADER, "precision highp float;uniform sampler2D f,c;void main(){" +
           "float y=" + (height - 1 - firstLine) + ".-floor(gl_FragCoord.y),r=floor(y/2.);" +
           "if(y<0.||r>=" + rows + ".){gl_FragColor=vec4(0.,0.,0.,1.);return;}" +
           "float v=floor(texture2D(f,vec2((floor(gl_FragCoord.x/2.)+.5)/" + width / 2 + ".,(r+.5)/" + rows + ".)).r*255.+.5);" +
           "vec3 k=floor(texture2D(c,vec2((2.*(y-2.*r)+.5)/4.,(v+.5)/256.)).rgb*vec3(31.,63.,31.)+.5);" +
           "gl_FragColor=vec4((k*vec3(8.,4.,8.)+floor(k/vec3(4.,16.,4.)))/255.,1.);}");
    gl.linkProgram(program);
    if (gl.getProgramParameter(program, gl.LINK_STATUS)) {
      gl.useProgram(program);
      gl.bindBuffer(gl.ARRAY_BUFFER, gl.createBuffer());
      gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([-1, -1, 3, -1, -1, 3]), gl.STATIC_DRAW);
      gl.enableVertexAttribArray(0);
      gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 0, 0);
      // Unit 1 the colour table (4 x 256), unit 0 the frame (400 x 236): the unit a frame's put leaves bound.
      for (const unit of [1, 0]) {
        gl.activeTexture(gl.TEXTURE0 + unit);
        gl.bindTexture(gl.TEXTURE_2D, gl.createTexture());
        gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.NEAREST);
        gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, gl.NEAREST);
        gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_S, gl.CLAMP_TO_EDGE);
        gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_T, gl.CLAMP_TO_EDGE);
        if (unit) gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGB, 4, 256, 0, gl.RGB, gl.UNSIGNED_SHORT_5_6_5, null);
        else gl.texImage2D(gl.TEXTURE_2D, 0, gl.LUMINANCE, width / 2, rows, 0, gl.LUMINANCE, gl.UNSIGNED_BYTE, null);
        gl.uniform1i(gl.getUniformLocation(program, "fc"[unit]), unit);
      }
      gl.viewport(0, 0, width, height);
      Module.zelvoGl = gl;
      Module.zelvoScreenKind = "webgl";
      return 2;
    }
  }
  // A canvas that gave a WebGL context gives no other: a fresh one takes its place.
  const taken = gl || (Module.zelvoGl && Module.zelvoGl.canvas === screen);
  Module.zelvoGl = null;
  const canvas = taken ? screen.cloneNode(false) : screen;
  if (taken) screen.replaceWith(canvas);
  const context = canvas.getContext("2d", {alpha: false});
  if (!context) return 0;
  context.fillStyle = "#000";
  context.fillRect(0, 0, width, height);
  Module.zelvoCanvas = context;
  Module.zelvoScreenKind = "2d";
  return 1;
});

// Puts lines lines of RGBA pixels (width each) on the 2D canvas from its line first on. The view over the
// memory is made anew every time: memory growth replaces the buffer.
EM_JS(void, zelvo_canvas_put, (const void* rgba, int width, int first, int lines), {
  const context = Module.zelvoCanvas;
  if (!context) return;
  const bytes = new Uint8ClampedArray(HEAPU8.buffer, rgba, width * lines * 4);
  context.putImageData(new ImageData(bytes, width, lines), 0, first);
});

// Puts count rows of the frame (width bytes each) into the frame texture from its row first on, unless
// count is 0, and, unless null, the colour table (256 entries of 4 RGB565 words) into its own, and draws
// the picture unless neither came; 0 when the GPU's context is lost (nothing drawn), else 1.
EM_JS(int, zelvo_frame_put, (const void* rows, int width, int first, int count, const void* colours), {
  const gl = Module.zelvoGl;
  if (gl.isContextLost()) return 0;
  if (colours) {
    gl.activeTexture(gl.TEXTURE1);
    gl.texSubImage2D(gl.TEXTURE_2D, 0, 0, 0, 4, 256, gl.RGB, gl.UNSIGNED_SHORT_5_6_5, new Uint16Array(HEAPU8.buffer, colours, 1024));
    gl.activeTexture(gl.TEXTURE0);
  }
  if (count) gl.texSubImage2D(gl.TEXTURE_2D, 0, 0, first, width, count, gl.LUMINANCE, gl.UNSIGNED_BYTE, new Uint8Array(HEAPU8.buffer, rows, width * count));
  if (count || colours) gl.drawArrays(gl.TRIANGLES, 0, 3);
  return 1;
});

// True when the count bytes at a and b differ (count a multiple of 16): compared 16 bytes at a time,
// without an early end.
bool BytesDiffer(const void* a, const void* b, size_t count) {
  const auto* x = static_cast<const uint8_t*>(a);
  const auto* y = static_cast<const uint8_t*>(b);
  v128_t differ = wasm_i64x2_const(0, 0);
  for (size_t i = 0; i < count; i += 16) differ = wasm_v128_or(differ, wasm_v128_xor(wasm_v128_load(x + i), wasm_v128_load(y + i)));
  return wasm_v128_any_true(differ);
}
static_assert(kFrameWidth % 16 == 0 && sizeof(ColourTable) % 16 == 0);

// The colour widened to 8 bits a channel, opaque; in little-endian memory R, G, B, A.
uint32_t ToRgba(uint32_t rgb565) {
  const Rgb8 rgb = WidenRgb565(rgb565);
  return rgb.red | (uint32_t{rgb.green} << 8) | (uint32_t{rgb.blue} << 16) | 0xFF000000u;
}

}  // namespace

bool WebScreen::OpenCanvas(bool allowGl) {
  const int kind = zelvo_canvas_open(kScreenWidth, kScreenHeight, pixels_, allowGl ? 1 : 0, kFirstPictureLine, kShownRows);
  texture_ = kind == 2;
  coloursSent_ = false;
  rowsSent_ = false;
  if (kind == 1) {
    for (uint32_t colour = 0; colour < 65536; ++colour) toRgba_[colour] = ToRgba(colour);
  }
  return kind != 0;
}

ScreenOpen WebScreen::Open() {
  if (open_) return ScreenOpen::kNoDevice;
  for (uint16_t& pixel : pixels_) pixel = 0;
  if (!OpenCanvas(true)) return ScreenOpen::kNoMode;
  open_ = true;
  return ScreenOpen::kOpen;
}

LockResult WebScreen::Lock(ScreenLock& lock) {
  if (!open_) return LockResult::kFailed;
  lock.pixels = reinterpret_cast<uint8_t*>(pixels_);
  lock.pitch = kPitchBytes;
  return LockResult::kReady;
}

bool WebScreen::ShowIndexedFrame(const FrameBuffer& frame, const ColourTable& colours) {
  if (!open_) return false;   // the caller's lock fails and says so
  // The colour table changes seldom (at the start and the end): it goes to the GPU only then; the 2D
  // canvas then takes every row anew.
  const bool newColours = !coloursSent_ || BytesDiffer(&sentColours_, &colours, sizeof sentColours_);
  if (newColours) sentColours_ = colours;
  coloursSent_ = true;
  // The rows that changed since the last frame, from the first to the last of them; all of them the first
  // time.
  const uint8_t* shown = frame.pixels + PixelOffset(kFirstShownRow, 0);
  int first = 0;
  int end = kShownRows;
  if (rowsSent_ && (texture_ || !newColours)) {
    const auto rowDiffers = [&](int row) {
      return BytesDiffer(shown + row * kFrameWidth, sentRows_ + row * kFrameWidth, kFrameWidth);
    };
    while (first < end && !rowDiffers(first)) ++first;
    while (end > first && !rowDiffers(end - 1)) --end;
  }
  std::memcpy(sentRows_ + first * kFrameWidth, shown + first * kFrameWidth, static_cast<size_t>(end - first) * kFrameWidth);
  rowsSent_ = true;
  ++framesShown_;
  // The same picture as before (a still intro, or one without the focus): the canvas keeps it, nothing is
  // drawn, and the browser has nothing to put together anew. WebGL is still asked whether its context
  // was lost, which leaves the canvas black.
  if (!texture_) {
    if (first < end) PutRows(first, end);
    return true;
  }
  if (zelvo_frame_put(shown + first * kFrameWidth, kFrameWidth, first, end - first, newColours ? sentColours_.entries : nullptr) == 0) {
    // A lost WebGL context (the GPU reset or taken away) hands the picture to the 2D canvas for good,
    // where this frame is drawn whole.
    OpenCanvas(false);
    coloursSent_ = true;
    rowsSent_ = true;
    PutRows(0, kShownRows);
  }
  return true;
}

void WebScreen::PutRows(int first, int end) {
  uint32_t upperRgba[256];
  uint32_t lowerRgba[256];
  for (int value = 0; value < 256; ++value) {
    upperRgba[value] = ToRgba(sentColours_.entries[value].upper);
    lowerRgba[value] = ToRgba(sentColours_.entries[value].lower);
  }
  uint32_t* const from = rgba_ + (kFirstPictureLine + 2 * first) * kScreenWidth;
  uint32_t* upper = from;
  for (int row = first; row < end; ++row, upper += 2 * kScreenWidth) {
    const uint8_t* source = sentRows_ + row * kFrameWidth;
    uint32_t* lower = upper + kScreenWidth;
    for (int x = 0; x < kFrameWidth; ++x) {
      upper[2 * x] = upper[2 * x + 1] = upperRgba[source[x]];
      lower[2 * x] = lower[2 * x + 1] = lowerRgba[source[x]];
    }
  }
  zelvo_canvas_put(from, kScreenWidth, kFirstPictureLine + 2 * first, 2 * (end - first));
}

FlipResult WebScreen::Flip() {
  // With WebGL only frames shown whole reach the canvas; the 2D canvas takes the back buffer whole.
  if (!open_ || texture_) return FlipResult::kDone;
  for (uint32_t i = 0; i < kPixels; ++i) rgba_[i] = toRgba_[pixels_[i]];
  zelvo_canvas_put(rgba_, kScreenWidth, 0, kScreenHeight);
  rowsSent_ = false;   // the next frame shown is put whole
  ++framesShown_;
  return FlipResult::kDone;
}

void WebScreen::Close() { open_ = false; }

}  // namespace zelvo
