// Cost of one presented frame's own work: ComposeFrame plus the blit of 472 screen lines. The baseline
// copies the same 472 x 1600 screen bytes with memcpy; report ComposeAndBlit / PlainScreenCopy.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "assets/picture/credits_picture.h"
#include "display/colour_table.h"
#include "display/frame_blit.h"
#include "visuals/frame_composer.h"

namespace zelvo {
namespace {

// Bytes per screen line, passed to BlitFrame as its pitch and used for every size and offset
// below.
constexpr int32_t kPitch = kScreenLineBytes;
constexpr size_t kScreenBytes = size_t{kPitch} * kScreenHeight;
constexpr size_t kPictureOffset = size_t{kPitch} * kFirstPictureLine;
// Each shown row of the frame fills two screen lines, since every FrameBuffer value becomes a 2 x
// 2 screen block.
constexpr size_t kPictureBytes = size_t{kPitch} * 2 * kShownRows;   // lines 64-535

void ComposeAndBlit(benchmark::State& state) {
  auto visuals = std::make_unique<IntroVisuals>();
  auto frame = std::make_unique<FrameBuffer>();
  auto colours = std::make_unique<ColourTable>();
  std::vector<uint8_t> screen(kScreenBytes);
  BuildColourTable(*colours, CreditsPicturePalette());
  StartVisuals(*visuals, 0);
  // The clock starts at 500 and moves 16 ms per pass, so each pass composes a later moment rather
  // than the same frame again.
  uint32_t now = 500;
  for (auto _ : state) {
    ComposeFrame(*visuals, *frame, 1, now);
    BlitFrame(*frame, *colours, screen.data(), kPitch);
    // Makes the writes to the screen count as used, so the blit cannot be optimised away.
    benchmark::ClobberMemory();
    now += 16;
  }
  // Counts only the picture lines, so the byte rate can be set directly beside PlainScreenCopy's.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kPictureBytes));
}
BENCHMARK(ComposeAndBlit);

// The two halves on their own, to see where the time goes.
void ComposeOnly(benchmark::State& state) {
  auto visuals = std::make_unique<IntroVisuals>();
  auto frame = std::make_unique<FrameBuffer>();
  StartVisuals(*visuals, 0);
  uint32_t now = 500;
  for (auto _ : state) {
    ComposeFrame(*visuals, *frame, 1, now);
    benchmark::ClobberMemory();
    now += 16;
  }
}
BENCHMARK(ComposeOnly);

void BlitOnly(benchmark::State& state) {
  auto visuals = std::make_unique<IntroVisuals>();
  auto frame = std::make_unique<FrameBuffer>();
  auto colours = std::make_unique<ColourTable>();
  std::vector<uint8_t> screen(kScreenBytes);
  BuildColourTable(*colours, CreditsPicturePalette());
  StartVisuals(*visuals, 0);
  // Composed once before the loop, so only the blit is timed.
  ComposeFrame(*visuals, *frame, 1, 500);
  for (auto _ : state) {
    BlitFrame(*frame, *colours, screen.data(), kPitch);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kPictureBytes));
}
BENCHMARK(BlitOnly);

void PlainScreenCopy(benchmark::State& state) {
  std::vector<uint8_t> source(kScreenBytes, 0x5A);
  std::vector<uint8_t> screen(kScreenBytes);
  for (auto _ : state) {
    // Copies just the picture lines, at the same offset and length as the blit's output, to give
    // the floor for ComposeAndBlit.
    std::memcpy(screen.data() + kPictureOffset, source.data() + kPictureOffset, kPictureBytes);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kPictureBytes));
}
BENCHMARK(PlainScreenCopy);

}  // namespace
}  // namespace zelvo

BENCHMARK_MAIN();
