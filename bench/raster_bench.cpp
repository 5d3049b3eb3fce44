// How fast the painter fills and draws lines on a 640 x 480 bitmap, beside memset and memcpy
// over the same bytes, the floor any fill or copy of a screen can reach.
#include <benchmark/benchmark.h>

#include <cstring>

#include "bench/benchscreen.h"
#include "platform/raster.h"

namespace {

constexpr FillPattern kSolid = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
constexpr FillPattern kWideDots = {0x80, 0x00, 0x00, 0x00, 0x08, 0x00, 0x00, 0x00};

void BM_MemsetScreen(benchmark::State& state) {
  Screen s;
  for (auto _ : state) {
    std::memset(s.bytes.Data(), 3, s.bytes.Size());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_MemsetScreen);

void BM_MemcpyScreen(benchmark::State& state) {
  Screen from, to;
  for (auto _ : state) {
    std::memcpy(to.bytes.Data(), from.bytes.Data(), to.bytes.Size());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_MemcpyScreen);

void BM_SolidFillScreen(benchmark::State& state) {
  Screen s;
  for (auto _ : state) {
    RasterFill(s.surface, WholeSurface(s.surface), 0, 0, kWidth - 1, kHeight - 1, kSolid, 3, 0);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_SolidFillScreen);

// The same fill through SDL on an 8-bit surface over the same bytes.
void BM_SdlFillRectScreen(benchmark::State& state) {
  Screen s;
  SDL_Surface* surface = IndexedSurface(s.bytes.Data(), kWidth, kHeight, kWidth);
  for (auto _ : state) {
    SDL_FillRect(surface, nullptr, 3);
    benchmark::ClobberMemory();
  }
  SDL_FreeSurface(surface);
  state.SetBytesProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_SdlFillRectScreen);

// The demo's background: widely spaced dots over the whole screen.
void BM_DottedFillScreen(benchmark::State& state) {
  Screen s;
  for (auto _ : state) {
    RasterFill(s.surface, WholeSurface(s.surface), 0, 0, kWidth - 1, kHeight - 1, kWideDots, 3, 0);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_DottedFillScreen);

// The entry field: a bar that starts and ends off the 8-pixel pattern grid.
void BM_FillEntryField(benchmark::State& state) {
  Screen s;
  for (auto _ : state) {
    RasterFill(s.surface, WholeSurface(s.surface), 26, 76, 404, 99, kSolid, 4, 0);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * (404 - 26 + 1) * (99 - 76 + 1));
}
BENCHMARK(BM_FillEntryField);

void BM_DiagonalLines(benchmark::State& state) {
  Screen s;
  for (auto _ : state) {
    for (int x = 0; x < kWidth; x += 16) {
      RasterLine(s.surface, WholeSurface(s.surface), x, 0, kWidth - 1 - x, kHeight - 1, 15);
    }
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_DiagonalLines);

}  // namespace
