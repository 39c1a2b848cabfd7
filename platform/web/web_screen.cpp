// The screen in a web page: a back buffer in memory, put on the canvas as RGBA once per flip.
#include "platform/web/web_screen.h"

#include <emscripten.h>

#include "display/rgb565.h"

namespace zelvo {

namespace {

constexpr int32_t kPitchBytes = kScreenWidth * 2;   // 1600: RGB565 lines, no padding

EM_JS(int, zelvo_canvas_open, (int width, int height), {
  const screen = document.getElementById("screen");
  if (!screen || !screen.getContext) return 0;
  screen.width = width;
  screen.height = height;
  const context = screen.getContext("2d", {alpha: false});
  if (!context) return 0;
  context.fillStyle = "#000";
  context.fillRect(0, 0, width, height);
  Module.zelvoCanvas = context;
  return 1;
});

// The view over the memory is made anew for every frame: memory growth replaces the buffer.
EM_JS(void, zelvo_canvas_put, (const void* rgba, int width, int height), {
  const context = Module.zelvoCanvas;
  if (!context) return;
  const bytes = new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4);
  context.putImageData(new ImageData(bytes, width, height), 0, 0);
});

// The colour widened to 8 bits a channel, opaque; in little-endian memory R, G, B, A.
uint32_t ToRgba(uint32_t rgb565) {
  const Rgb8 rgb = WidenRgb565(rgb565);
  return rgb.red | (uint32_t{rgb.green} << 8) | (uint32_t{rgb.blue} << 16) | 0xFF000000u;
}

}  // namespace

ScreenOpen WebScreen::Open() {
  if (open_) return ScreenOpen::kNoDevice;
  if (zelvo_canvas_open(kScreenWidth, kScreenHeight) == 0) return ScreenOpen::kNoMode;
  for (uint32_t colour = 0; colour < 65536; ++colour) toRgba_[colour] = ToRgba(colour);
  for (uint16_t& pixel : pixels_) pixel = 0;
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
  for (uint32_t i = 0; i < kPixels; ++i) rgba_[i] = toRgba_[pixels_[i]];
  zelvo_canvas_put(rgba_, kScreenWidth, kScreenHeight);
  ++framesShown_;
  return FlipResult::kDone;
}

bool WebScreen::RestoreBackBuffer() { return true; }

bool WebScreen::FrontLost() { return false; }

void WebScreen::RestoreFront() {}

void WebScreen::Close() { open_ = false; }

}  // namespace zelvo
