// How fast the painter fills and draws lines on a 640 x 480 bitmap, beside memset and memcpy
// over the same bytes (the whole screen, or a bar's rows one by one), the floor any fill or
// copy of them can reach.
#include <benchmark/benchmark.h>

#include <cstring>

#include "bench/benchscreen.h"
#include "platform/raster.h"

namespace {

constexpr FillPattern kSolid = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
constexpr FillPattern kWideDots = {0x80, 0x00, 0x00, 0x00, 0x08, 0x00, 0x00, 0x00};

void BM_MemsetScreen(benchmark::State& state) {
  Screen& s = SharedScreen();
  for (auto _ : state) {
    std::memset(s.bytes.Data(), 3, s.bytes.Size());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_MemsetScreen);

void BM_MemcpyScreen(benchmark::State& state) {
  Screen from;
  Screen& to = SharedScreen();
  for (auto _ : state) {
    std::memcpy(to.bytes.Data(), from.bytes.Data(), to.bytes.Size());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_MemcpyScreen);

void BM_SolidFillScreen(benchmark::State& state) {
  Screen& s = SharedScreen();
  for (auto _ : state) {
    RasterFill(s.surface, WholeSurface(s.surface), 0, 0, kWidth - 1, kHeight - 1, kSolid, 3, 0);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_SolidFillScreen);

// The same fill through SDL on an 8-bit surface over the same bytes.
void BM_SdlFillRectScreen(benchmark::State& state) {
  Screen& s = SharedScreen();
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
  Screen& s = SharedScreen();
  for (auto _ : state) {
    RasterFill(s.surface, WholeSurface(s.surface), 0, 0, kWidth - 1, kHeight - 1, kWideDots, 3, 0);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_DottedFillScreen);

// Bars inside the screen, whose rows are not back to back: the entry field, which starts and
// ends off the 8-pixel pattern grid, and the cell the cursor blanks; solid and dotted.
struct BarRect {
  int x1, y1, x2, y2;
};
constexpr BarRect kEntryField = {26, 76, 404, 99}, kCursorCell = {30, 76, 38, 99};

void FillBar(benchmark::State& state, const BarRect& bar, const FillPattern& pattern) {
  Screen& s = SharedScreen();
  for (auto _ : state) {
    RasterFill(s.surface, WholeSurface(s.surface), bar.x1, bar.y1, bar.x2, bar.y2, pattern, 4, 0);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * (bar.x2 - bar.x1 + 1) * (bar.y2 - bar.y1 + 1));
}
void BM_FillEntryField(benchmark::State& state) {
  FillBar(state, kEntryField, kSolid);
}
BENCHMARK(BM_FillEntryField);
void BM_DottedFillEntryField(benchmark::State& state) {
  FillBar(state, kEntryField, kWideDots);
}
BENCHMARK(BM_DottedFillEntryField);
void BM_FillCursorCell(benchmark::State& state) {
  FillBar(state, kCursorCell, kSolid);
}
BENCHMARK(BM_FillCursorCell);

// The peers of a bar inside the screen: memset of each of its rows, and memcpy of each from a
// buffer of the bar's pixels. The width is known only at run time, as a fill's is: a constant
// would let the compiler inline each call.
int RunTimeWidth(const BarRect& bar) {
  int width = bar.x2 - bar.x1 + 1;
  benchmark::DoNotOptimize(width);
  return width;
}

void RowMemset(benchmark::State& state, const BarRect& bar) {
  Screen& s = SharedScreen();
  const size_t width = RunTimeWidth(bar);
  for (auto _ : state) {
    for (int y = bar.y1; y <= bar.y2; ++y)
      std::memset(s.bytes.Data() + y * kWidth + bar.x1, 4, width);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * width * (bar.y2 - bar.y1 + 1));
}
void BM_RowMemsetEntryField(benchmark::State& state) {
  RowMemset(state, kEntryField);
}
BENCHMARK(BM_RowMemsetEntryField);
void BM_RowMemsetCursorCell(benchmark::State& state) {
  RowMemset(state, kCursorCell);
}
BENCHMARK(BM_RowMemsetCursorCell);

void BM_RowMemcpyEntryField(benchmark::State& state) {
  Screen& s = SharedScreen();
  const size_t width = RunTimeWidth(kEntryField);
  const int rows = kEntryField.y2 - kEntryField.y1 + 1;
  const PageBuffer bar(width * rows, 4);
  for (auto _ : state) {
    for (int r = 0; r < rows; ++r) {
      std::memcpy(s.bytes.Data() + (kEntryField.y1 + r) * kWidth + kEntryField.x1,
                  bar.Data() + r * width, width);
    }
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * width * rows);
}
BENCHMARK(BM_RowMemcpyEntryField);

void BM_DiagonalLines(benchmark::State& state) {
  Screen& s = SharedScreen();
  for (auto _ : state) {
    for (int x = 0; x < kWidth; x += 16) {
      RasterLine(s.surface, WholeSurface(s.surface), x, 0, kWidth - 1 - x, kHeight - 1, 15);
    }
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_DiagonalLines);

}  // namespace
