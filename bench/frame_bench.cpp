// What the window host spends on a frame and on the speaker: finding what changed on the
// screen, scaling the whole screen into 32-bit window pixels (beside memset, memcpy and
// non-temporal stores of the same bytes), and rendering one audio block of silence or of the
// key click's tone.
#include <benchmark/benchmark.h>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <array>
#include <cstring>
#include <map>
#include <vector>

#include "base/cpu.h"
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

// The output of a whole frame at Scale: its bytes, and the page-aligned buffer that the scaler
// and its peers write at that scale, the same pages for all of them.
size_t FrameBytes(int scale) {
  return static_cast<size_t>(kWidth * scale) * kHeight * scale * 4;
}
const PageBuffer& Output(int scale) {
  static std::map<int, PageBuffer> outputs;
  return outputs.try_emplace(scale, FrameBytes(scale)).first->second;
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
  const PageBuffer& out = Output(scale);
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

// A screen of every colour in no particular order, as the scaler meets it at worst.
std::vector<uint8_t> ScrambledScreen() {
  std::vector<uint8_t> screen(kWidth * kHeight);
  for (int i = 0; i < kWidth * kHeight; ++i) screen[i] = (i * 7 + i / kWidth * 3 + i / 5) % 16;
  return screen;
}

// A whole frame at Scale, as after a resize, on the widest path the processor has or on the
// plain one (Plain = 1), which is what runs where there is no AVX2.
void BM_ScaleWholeFrame(benchmark::State& state) {
  const int scale = static_cast<int>(state.range(0));
  if (state.range(1) != 0) LimitVectors(Vectors::kPlain);
  const std::vector<uint8_t> shown = ScrambledScreen();
  const PageBuffer& out = Output(scale);
  for (auto _ : state) {
    ScaleFrame({shown.data(), kWidth, kHeight, kWidth}, {0, 0, kWidth, kHeight}, {scale, 0, 0},
               Colours(), out.As<uint32_t>(), kWidth * scale, kHeight * scale, kWidth * scale);
    benchmark::ClobberMemory();
  }
  LimitVectors(Vectors::kAvx512);
  state.SetBytesProcessed(state.iterations() * out.Size());
}
BENCHMARK(BM_ScaleWholeFrame)->ArgNames({"scale", "plain"})->ArgsProduct({{1, 2, 3, 4}, {0, 1}});

// memset of as many window bytes as a whole frame at Scale writes: the floor of anything that
// only writes them.
void BM_MemsetWholeFrame(benchmark::State& state) {
  const PageBuffer& to = Output(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    std::memset(to.Data(), 0x5A, to.Size());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * to.Size());
}
BENCHMARK(BM_MemsetWholeFrame)->ArgName("scale")->DenseRange(1, 4);

// memcpy of as many window bytes as a whole frame at Scale writes (it reads as many besides).
void BM_MemcpyWholeFrame(benchmark::State& state) {
  const PageBuffer& to = Output(static_cast<int>(state.range(0)));
  const PageBuffer from(to.Size());
  for (auto _ : state) {
    std::memcpy(to.Data(), from.Data(), to.Size());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * to.Size());
}
BENCHMARK(BM_MemcpyWholeFrame)->ArgName("scale")->DenseRange(1, 4);

// The same bytes written 64 bits a store, as code without vector registers writes them (the
// plain path): the floor of such code, where memset stores 64 bytes at once or more.
void BM_WordStoresWholeFrame(benchmark::State& state) {
  const PageBuffer& to = Output(static_cast<int>(state.range(0)));
  // volatile: one 64-bit store after another, which the compiler would turn into wider ones.
  volatile uint64_t* words = to.As<uint64_t>();
  for (auto _ : state) {
    for (size_t i = 0; i < to.Size() / 8; ++i) words[i] = 0x5A5A5A5A5A5A5A5Au;
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * to.Size());
}
BENCHMARK(BM_WordStoresWholeFrame)->ArgName("scale")->DenseRange(1, 4);

#ifdef ENTRYBOX_X86_VECTORS
ENTRYBOX_TARGET_AVX512 void StoreAvx512(uint8_t* to, size_t bytes) {
  const __m512i v = _mm512_set1_epi8(0x5A);
  for (size_t i = 0; i < bytes; i += 64) _mm512_store_si512(to + i, v);
}
ENTRYBOX_TARGET_AVX2 void StoreAvx2(uint8_t* to, size_t bytes) {
  const __m256i v = _mm256_set1_epi8(0x5A);
  for (size_t i = 0; i < bytes; i += 32) _mm256_store_si256(reinterpret_cast<__m256i*>(to + i), v);
}

// The same bytes stored a register at a time, as wide as the run's paths are: the floor of code
// that writes its output through the caches, which fetch each line before it is written, where
// memset's rep stosb writes whole lines without fetching them.
void BM_VectorStoresWholeFrame(benchmark::State& state) {
  const PageBuffer& to = Output(static_cast<int>(state.range(0)));
  const bool avx512 = CpuVectors() == Vectors::kAvx512;
  for (auto _ : state) {
    if (avx512) {
      StoreAvx512(to.Data(), to.Size());
    } else {
      StoreAvx2(to.Data(), to.Size());
    }
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * to.Size());
}
BENCHMARK(BM_VectorStoresWholeFrame)->ArgName("scale")->DenseRange(1, 4);
#endif

#ifdef __SSE2__
// The same bytes written with non-temporal stores, which go past the caches to memory: what a
// scaler that wrote its output that way would cost at best.
void BM_StreamWholeFrame(benchmark::State& state) {
  const PageBuffer& to = Output(static_cast<int>(state.range(0)));
  const __m128i bytes = _mm_set1_epi8(0x5A);
  for (auto _ : state) {
    for (size_t i = 0; i < to.Size(); i += 16) {
      _mm_stream_si128(reinterpret_cast<__m128i*>(to.Data() + i), bytes);
    }
    _mm_sfence();
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * to.Size());
}
BENCHMARK(BM_StreamWholeFrame)->ArgName("scale")->DenseRange(1, 4);
#endif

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
