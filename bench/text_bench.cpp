// A 56-character line of text in the 8 x 8 font and in the small stroked font at size 6, as
// OutTextXY draws them, beside SDL blitting the same line from cached glyph surfaces (one
// 8-bit surface a character, transparent where there is no ink), and beside memcpy of the
// line's box, the floor for putting that many pixels anywhere.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

#include "bench/benchscreen.h"
#include "platform/formats/fontfile.h"
#include "platform/glyphs.h"

namespace {

constexpr std::string_view kLine = "String is : THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG!";
static_assert(kLine.size() == 56);
constexpr int kTextY = 100;
constexpr uint8_t kInk = 11;
constexpr StrokeScale kSize6 = {5, 3, 5, 3};

// The small font, as the build compiled it; nothing when it is not there.
const std::optional<StrokeFont>& SmallFont() {
  static const std::optional<StrokeFont> font = [] {
    std::ifstream in(ENTRYBOX_BUILD_DIR "/LITT.CHR", std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    return ParseStrokeFontFile(bytes);
  }();
  return font;
}

// One cached glyph surface per character of Text, drawn by Draw into an 8-bit surface of
// Width x Height cleared to the colour key 0, and where each goes on the line.
struct GlyphCache {
  std::map<char, SDL_Surface*> glyphs;
  std::vector<std::pair<SDL_Surface*, SDL_Rect>> line;

  template <typename Draw>
  GlyphCache(std::string_view text, int height, Draw draw) {
    for (const char c : text) {
      auto [width, x] = draw(c, nullptr);
      SDL_Surface*& glyph = glyphs[c];
      if (glyph == nullptr) {
        glyph = SDL_CreateRGBSurfaceWithFormat(0, width, height, 8, SDL_PIXELFORMAT_INDEX8);
        SDL_FillRect(glyph, nullptr, 0);
        draw(c, glyph);
        SDL_SetColorKey(glyph, SDL_TRUE, 0);
      }
      line.push_back({glyph, SDL_Rect{x, kTextY, width, height}});
    }
  }
  ~GlyphCache() {
    for (auto& [c, glyph] : glyphs) SDL_FreeSurface(glyph);
  }
  void Blit(SDL_Surface* screen) {
    for (auto& [glyph, at] : line) {
      SDL_Rect to = at;
      SDL_BlitSurface(glyph, nullptr, screen, &to);
    }
  }
};

Surface Over(SDL_Surface* glyph) {
  return {static_cast<uint8_t*>(glyph->pixels), glyph->w, glyph->h, glyph->pitch};
}

void BM_BitmapTextLine(benchmark::State& state) {
  Screen s;
  for (auto _ : state) {
    DrawBitmapText(s.surface, WholeSurface(s.surface), 0, kTextY, kLine, 1, kInk);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_BitmapTextLine);

void BM_SdlGlyphBlitBitmapLine(benchmark::State& state) {
  Screen s;
  SDL_Surface* screen = IndexedSurface(s.bytes.Data(), kWidth, kHeight, kWidth);
  int x = 0;
  GlyphCache cache(kLine, 8, [&](char c, SDL_Surface* glyph) {
    if (glyph != nullptr)
      DrawBitmapText(Over(glyph), WholeSurface(Over(glyph)), 0, 0, {&c, 1}, 1, kInk);
    else
      x += 8;
    return std::pair{8, x - 8};
  });
  for (auto _ : state) {
    cache.Blit(screen);
    benchmark::ClobberMemory();
  }
  SDL_FreeSurface(screen);
}
BENCHMARK(BM_SdlGlyphBlitBitmapLine);

// memcpy of the 448 x 8 box the 8 x 8 line covers, a row at a time.
void BM_MemcpyBitmapLineBox(benchmark::State& state) {
  Screen s;
  const PageBuffer box(8 * kLine.size() * 8, kInk);
  for (auto _ : state) {
    for (int row = 0; row < 8; ++row) {
      std::memcpy(s.bytes.Data() + (kTextY + row) * kWidth, box.Data() + row * 8 * kLine.size(),
                  8 * kLine.size());
    }
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_MemcpyBitmapLineBox);

void BM_StrokeTextLine(benchmark::State& state) {
  if (!SmallFont()) return state.SkipWithError("no LITT.CHR in the build directory");
  Screen s;
  for (auto _ : state) {
    DrawStrokeText(s.surface, WholeSurface(s.surface), 0, kTextY, kLine, *SmallFont(), kSize6,
                   kInk);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_StrokeTextLine);

void BM_SdlGlyphBlitStrokeLine(benchmark::State& state) {
  if (!SmallFont()) return state.SkipWithError("no LITT.CHR in the build directory");
  const StrokeFont& font = *SmallFont();
  Screen s;
  SDL_Surface* screen = IndexedSurface(s.bytes.Data(), kWidth, kHeight, kWidth);
  const int height = ScaleRounded(font.descent - font.top, kSize6.mulY, kSize6.divY) + 1;
  int origin = 0;  // design units, as DrawStrokeText keeps the pen
  GlyphCache cache(kLine, height, [&](char c, SDL_Surface* glyph) {
    const StrokeGlyph* g = font.Find(static_cast<unsigned char>(c));
    int right = 0;
    for (const StrokeCommand& command : g ? g->commands : std::vector<StrokeCommand>{}) {
      right = std::max(right, ScaleRounded(command.x, kSize6.mulX, kSize6.divX));
    }
    const int x = ScaleRounded(origin, kSize6.mulX, kSize6.divX);
    if (glyph != nullptr) {
      DrawStrokeText(Over(glyph), WholeSurface(Over(glyph)), 0, 0, {&c, 1}, font, kSize6, kInk);
    } else if (g != nullptr) {
      origin += g->advance;
    }
    return std::pair{right + 1, x};
  });
  for (auto _ : state) {
    cache.Blit(screen);
    benchmark::ClobberMemory();
  }
  SDL_FreeSurface(screen);
}
BENCHMARK(BM_SdlGlyphBlitStrokeLine);

}  // namespace
