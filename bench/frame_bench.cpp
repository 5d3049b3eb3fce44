// What the window host spends on a frame and on the speaker: finding what changed on the
// screen, scaling the whole screen into 32-bit window pixels (beside memcpy of the same bytes),
// and rendering one audio block of silence or of the key click's tone.
#include <benchmark/benchmark.h>

#include <array>
#include <cstring>
#include <vector>

#include "bench/pagebuffer.h"
#include "hosts/kit/screen/framescaler.h"
#include "hosts/kit/sound/speakerwave.h"

namespace {

constexpr int kWidth = 640, kHeight = 480;

std::array<uint32_t, 16> Colours() {
  std::array<uint32_t, 16> colours;
  for (uint32_t i = 0; i < 16; ++i) colours[i] = 0xFF000000u | i * 0x111111u;
  return colours;
}

// A screen that did not change: the cost of a frame that is not drawn.
void BM_TakeChangesUnchanged(benchmark::State& state) {
  std::vector<uint8_t> video(kWidth * kHeight, 3), shown;
  const ScreenView surface{video.data(), kWidth, kHeight, kWidth};
  TakeChanges(surface, shown, true);
  for (auto _ : state) benchmark::DoNotOptimize(TakeChanges(surface, shown, false));
  state.SetBytesProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_TakeChangesUnchanged);

// The blinking cursor: nine pixels of one row changed.
void BM_CursorBlinkFrame(benchmark::State& state) {
  const int scale = static_cast<int>(state.range(0));
  std::vector<uint8_t> video(kWidth * kHeight, 3), shown;
  const ScreenView surface{video.data(), kWidth, kHeight, kWidth};
  TakeChanges(surface, shown, true);
  const PageBuffer out(static_cast<size_t>(kWidth * scale) * kHeight * scale * 4);
  uint8_t colour = 15;
  for (auto _ : state) {
    colour = colour == 15 ? 4 : 15;
    std::memset(&video[95 * kWidth + 30], colour, 9);
    const FrameBox box = TakeChanges(surface, shown, false);
    ScaleFrame(surface, box, {scale, 0, 0}, Colours(), out.As<uint32_t>(), kWidth * scale,
               kHeight * scale, kWidth * scale);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_CursorBlinkFrame)->Arg(1)->Arg(2)->Arg(4);

// A whole frame at Scale, as after a resize.
void BM_ScaleWholeFrame(benchmark::State& state) {
  const int scale = static_cast<int>(state.range(0));
  const std::vector<uint8_t> shown(kWidth * kHeight, 3);
  const PageBuffer out(static_cast<size_t>(kWidth * scale) * kHeight * scale * 4);
  for (auto _ : state) {
    ScaleFrame({shown.data(), kWidth, kHeight, kWidth}, {0, 0, kWidth, kHeight}, {scale, 0, 0},
               Colours(), out.As<uint32_t>(), kWidth * scale, kHeight * scale, kWidth * scale);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * out.Size());
}
BENCHMARK(BM_ScaleWholeFrame)->Arg(1)->Arg(2)->Arg(4);

// memcpy of as many window bytes as a whole frame at Scale writes.
void BM_MemcpyWholeFrame(benchmark::State& state) {
  const int scale = static_cast<int>(state.range(0));
  const PageBuffer from(static_cast<size_t>(kWidth * scale) * kHeight * scale * 4), to(from.Size());
  for (auto _ : state) {
    std::memcpy(to.Data(), from.Data(), to.Size());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * to.Size());
}
BENCHMARK(BM_MemcpyWholeFrame)->Arg(1)->Arg(2)->Arg(4);

// One 256-sample audio block, silent (the speaker most of the time) or sounding.
void BM_SpeakerBlock(benchmark::State& state) {
  SpeakerWave wave(48000, 8000);
  if (state.range(0) != 0) wave.Schedule(0, static_cast<unsigned>(state.range(0)));
  std::array<int16_t, 256> block;
  for (auto _ : state) {
    wave.Render(block.data(), block.size());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_SpeakerBlock)->Arg(0)->Arg(100)->Arg(896);

}  // namespace
