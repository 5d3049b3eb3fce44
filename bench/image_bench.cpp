// Saving and restoring the entry box's rectangle (20, 70)-(410, 130) as GetImage and PutImage
// do, beside the two other ways to copy the same pixels: memcpy a row at a time into a packed
// buffer, and SDL_BlitSurface between 8-bit surfaces. The kernel's GetImage and PutImage add
// only the image's 6-byte header to the plane work measured here.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstring>

#include "bench/benchscreen.h"
#include "platform/planes.h"

namespace {

constexpr int kX = 20, kY = 70, kBoxWidth = 391, kBoxHeight = 61;
constexpr int kPlaneBytes = 4 * PlaneBytes(kBoxWidth) * kBoxHeight;

// A screen of every colour in no particular order.
void Scramble(Screen& s) {
  for (int i = 0; i < kWidth * kHeight; ++i) s.bytes.Data()[i] = (i * 7 + i / 640 * 3 + i / 5) % 16;
}

// The row width as a copy of any rectangle has it, known only at run time: with a constant
// width the compiler inlines each row's memcpy as rep movsq, which this CPU starts slowly, and
// the baseline would be twice as slow as the library's memcpy that a real copy calls.
size_t RowBytes() {
  size_t width = kBoxWidth;
  benchmark::DoNotOptimize(width);
  return width;
}

void CountBoxBytes(benchmark::State& state) {
  state.SetBytesProcessed(state.iterations() * kBoxWidth * kBoxHeight);
}

void BM_GetImageEntryBox(benchmark::State& state) {
  Screen& s = SharedScreen();
  Scramble(s);
  const PageBuffer planes(kPlaneBytes);
  for (auto _ : state) {
    SaveBitPlanes(s.surface, kX, kY, kBoxWidth, kBoxHeight, planes.Data());
    benchmark::ClobberMemory();
  }
  CountBoxBytes(state);
}
BENCHMARK(BM_GetImageEntryBox);

void BM_RowMemcpyFromScreen(benchmark::State& state) {
  Screen& s = SharedScreen();
  Scramble(s);
  const PageBuffer box(kBoxWidth * kBoxHeight);
  const size_t rowBytes = RowBytes();
  for (auto _ : state) {
    for (int row = 0; row < kBoxHeight; ++row) {
      std::memcpy(box.Data() + row * kBoxWidth, s.bytes.Data() + (kY + row) * kWidth + kX,
                  rowBytes);
    }
    benchmark::ClobberMemory();
  }
  CountBoxBytes(state);
}
BENCHMARK(BM_RowMemcpyFromScreen);

void BM_SdlBlitFromScreen(benchmark::State& state) {
  Screen& s = SharedScreen();
  Scramble(s);
  const PageBuffer box(kBoxWidth * kBoxHeight);
  SDL_Surface* screen = IndexedSurface(s.bytes.Data(), kWidth, kHeight, kWidth);
  SDL_Surface* saved = IndexedSurface(box.Data(), kBoxWidth, kBoxHeight, kBoxWidth);
  SDL_Rect from{kX, kY, kBoxWidth, kBoxHeight};
  for (auto _ : state) {
    SDL_BlitSurface(screen, &from, saved, nullptr);
    benchmark::ClobberMemory();
  }
  SDL_FreeSurface(saved);
  SDL_FreeSurface(screen);
  CountBoxBytes(state);
}
BENCHMARK(BM_SdlBlitFromScreen);

void BM_PutImageEntryBox(benchmark::State& state) {
  Screen& s = SharedScreen();
  Scramble(s);
  const PageBuffer planes(kPlaneBytes);
  SaveBitPlanes(s.surface, kX, kY, kBoxWidth, kBoxHeight, planes.Data());
  for (auto _ : state) {
    DrawBitPlanes(s.surface, WholeSurface(s.surface), kX, kY, kBoxWidth, kBoxHeight, planes.Data());
    benchmark::ClobberMemory();
  }
  CountBoxBytes(state);
}
BENCHMARK(BM_PutImageEntryBox);

void BM_RowMemcpyToScreen(benchmark::State& state) {
  Screen& s = SharedScreen();
  const PageBuffer box(kBoxWidth * kBoxHeight, 5);
  const size_t rowBytes = RowBytes();
  for (auto _ : state) {
    for (int row = 0; row < kBoxHeight; ++row) {
      std::memcpy(s.bytes.Data() + (kY + row) * kWidth + kX, box.Data() + row * kBoxWidth,
                  rowBytes);
    }
    benchmark::ClobberMemory();
  }
  CountBoxBytes(state);
}
BENCHMARK(BM_RowMemcpyToScreen);

void BM_SdlBlitToScreen(benchmark::State& state) {
  Screen& s = SharedScreen();
  const PageBuffer box(kBoxWidth * kBoxHeight, 5);
  SDL_Surface* screen = IndexedSurface(s.bytes.Data(), kWidth, kHeight, kWidth);
  SDL_Surface* saved = IndexedSurface(box.Data(), kBoxWidth, kBoxHeight, kBoxWidth);
  for (auto _ : state) {
    SDL_Rect to{kX, kY, kBoxWidth, kBoxHeight};
    SDL_BlitSurface(saved, nullptr, screen, &to);
    benchmark::ClobberMemory();
  }
  SDL_FreeSurface(saved);
  SDL_FreeSurface(screen);
  CountBoxBytes(state);
}
BENCHMARK(BM_SdlBlitToScreen);

}  // namespace
