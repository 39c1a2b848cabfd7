// The screen in a web page: a back buffer in memory, put on the canvas once per flip: as a 16-bit WebGL
// texture where the page has WebGL, else widened to RGBA for a 2D context.
#include "platform/web/web_screen.h"

#include <emscripten.h>

#include "display/frame_blit.h"
#include "display/rgb565.h"

namespace zelvo {

namespace {

constexpr int32_t kPitchBytes = kScreenWidth * 2;   // 1600: RGB565 lines, no padding
// The texture takes only the lines the blit writes: the others stay black from the open, in the back
// buffer and in the texture alike (its lines start black).
static_assert(kFirstPictureLine >= 0 && kFirstPictureLine + 2 * kShownRows <= kScreenHeight);

// 2 with WebGL (the 16-bit pixels go to a texture as they are, drawn 1:1 by the GPU), 1 with a 2D context
// (the fallback: the pixels widened to RGBA here; the only choice without allowGl), 0 without a canvas.
// The drawing buffer is kept, so the canvas can be read back between frames. Module.zelvoBack shows the
// back buffer to the page's tests.
EM_JS(int, zelvo_canvas_open, (int width, int height, const void* back, int allowGl), {
  const screen = document.getElementById("screen");
  if (!screen || !screen.getContext) return 0;
  screen.width = width;
  screen.height = height;
  Module.zelvoBack = () => new Uint16Array(HEAPU8.buffer, back, width * height);
  const kept = Module.zelvoGl;
  if (allowGl && kept && kept.canvas === screen && !kept.isContextLost()) return 2;   // a restart: as set up
  const gl = allowGl && screen.getContext("webgl", {alpha: false, antialias: false, depth: false, stencil: false,
                                         premultipliedAlpha: false, preserveDrawingBuffer: true});
  if (gl) {
    const shader = (type, text) => {
      const s = gl.createShader(type);
      gl.shaderSource(s, text);
      gl.compileShader(s);
      gl.attachShader(program, s);
    };
    const program = gl.createProgram();
    shader(gl.VERTEX_SHADER, "attribute vec2 p;void main(){gl_Position=vec4(p,0.,1.);}");
    // Each fragment samples its own texel (line 0 of the texture is the top of the picture) and widens
    // its 5 and 6 bits as the 2D path does, top bits repeated: the GPU's own widening rounds otherwise.
    shader(gl.FRAGMENT_SHADER, "precision highp float;uniform sampler2D t;void main(){vec3 c=floor(texture2D(t,vec2(gl_FragCoord.x/" +
           width + ".,1.-gl_FragCoord.y/" + height + ".)).rgb*vec3(31.,63.,31.)+.5);" +
           "gl_FragColor=vec4((c*vec3(8.,4.,8.)+floor(c/vec3(4.,16.,4.)))/255.,1.);}");
    gl.linkProgram(program);
    if (gl.getProgramParameter(program, gl.LINK_STATUS)) {
      gl.useProgram(program);
      gl.bindBuffer(gl.ARRAY_BUFFER, gl.createBuffer());
      gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([-1, -1, 3, -1, -1, 3]), gl.STATIC_DRAW);
      gl.enableVertexAttribArray(0);
      gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 0, 0);
      gl.bindTexture(gl.TEXTURE_2D, gl.createTexture());
      gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.NEAREST);
      gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, gl.NEAREST);
      gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_S, gl.CLAMP_TO_EDGE);
      gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_T, gl.CLAMP_TO_EDGE);
      gl.pixelStorei(gl.UNPACK_ALIGNMENT, 2);
      gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGB, width, height, 0, gl.RGB, gl.UNSIGNED_SHORT_5_6_5, null);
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

// The view over the memory is made anew for every frame: memory growth replaces the buffer.
EM_JS(void, zelvo_canvas_put, (const void* rgba, int width, int height), {
  const context = Module.zelvoCanvas;
  if (!context) return;
  const bytes = new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4);
  context.putImageData(new ImageData(bytes, width, height), 0, 0);
});

// Puts lines first to first + count - 1 of the picture into the texture and draws it; 0 when the GPU's
// context is lost (nothing drawn), else 1.
EM_JS(int, zelvo_texture_put, (const void* pixels, int width, int first, int count), {
  const gl = Module.zelvoGl;
  if (gl.isContextLost()) return 0;
  gl.texSubImage2D(gl.TEXTURE_2D, 0, 0, first, width, count, gl.RGB, gl.UNSIGNED_SHORT_5_6_5,
                   new Uint16Array(HEAPU8.buffer, pixels + 2 * width * first, width * count));
  gl.drawArrays(gl.TRIANGLES, 0, 3);
  return 1;
});

// The colour widened to 8 bits a channel, opaque; in little-endian memory R, G, B, A.
uint32_t ToRgba(uint32_t rgb565) {
  const Rgb8 rgb = WidenRgb565(rgb565);
  return rgb.red | (uint32_t{rgb.green} << 8) | (uint32_t{rgb.blue} << 16) | 0xFF000000u;
}

}  // namespace

bool WebScreen::OpenCanvas(bool allowGl) {
  const int kind = zelvo_canvas_open(kScreenWidth, kScreenHeight, pixels_, allowGl ? 1 : 0);
  texture_ = kind == 2;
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

void WebScreen::Unlock() {}

FlipResult WebScreen::Flip() {
  if (!open_) return FlipResult::kDone;
  // A lost WebGL context (the GPU reset or taken away) hands the picture to the 2D canvas for good.
  if (texture_ && zelvo_texture_put(pixels_, kScreenWidth, kFirstPictureLine, 2 * kShownRows) == 0 &&
      !OpenCanvas(false)) {
    return FlipResult::kDone;
  }
  if (!texture_) {
    for (uint32_t i = 0; i < kPixels; ++i) rgba_[i] = toRgba_[pixels_[i]];
    zelvo_canvas_put(rgba_, kScreenWidth, kScreenHeight);
  }
  ++framesShown_;
  return FlipResult::kDone;
}

bool WebScreen::RestoreBackBuffer() { return true; }

bool WebScreen::FrontLost() { return false; }

void WebScreen::RestoreFront() {}

void WebScreen::Close() { open_ = false; }

}  // namespace zelvo
