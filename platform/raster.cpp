// The raster painter: clipped pattern fills, Bresenham lines and pixels on a plain bitmap. A
// fill of one colour is a memset a row; any other writes each row from one 64-bit word, the
// pattern's eight pixels as they fall from the row's first column on, through stores of it as
// wide as the processor has. Where rows lie back to back, rows of one colour that follow each
// other are one memset.
#include "platform/raster.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "base/cpu.h"
#include "platform/pixelbits.h"

namespace {

bool Inside(const ClipRect& r, int x, int y) {
  return x >= r.x1 && x <= r.x2 && y >= r.y1 && y <= r.y2;
}

// Whether all eight pixels of Word are the same.
bool OneColour(uint64_t word) {
  return word == kEachByte * (word & 0xFF);
}

// A pattern row's eight pixels from column X on (X mod 8 first): Colour where its bit is set.
uint64_t PatternWord(uint8_t bits, int x, uint8_t colour, uint8_t background) {
  const uint64_t set = std::rotr(kBitsToBytes[bits], 8 * (x & 7)) * 0xFF;
  return (set & kEachByte * colour) | (~set & kEachByte * background);
}

// Count pixels from Row on as Word repeats (byte i of Word at Row[i], Row[i + 8], ...), a word
// at a time, then the last bytes.
inline void RepeatWord(uint8_t* row, int count, uint64_t word) {
  int done = 0;
  for (; done + 8 <= count; done += 8) StorePixels(row + done, word);
  for (int i = 0; done < count; ++done, ++i) row[done] = static_cast<uint8_t>(word >> 8 * i);
}

#ifdef ENTRYBOX_X86_VECTORS

// RepeatWord 32 pixels a store; the last 32 end at the row's end, the word turned to fit.
ENTRYBOX_TARGET_AVX2 inline void RepeatWordAvx2(uint8_t* row, int count, uint64_t word) {
  if (count < 32) return RepeatWord(row, count, word);
  const __m256i pixels = _mm256_set1_epi64x(static_cast<long long>(word));
  int done = 0;
  for (; done + 32 <= count; done += 32) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + done), pixels);
  }
  if (done == count) return;
  const int last = count - 32;
  const uint64_t turned = std::rotr(word, 8 * (last & 7));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + last),
                      _mm256_set1_epi64x(static_cast<long long>(turned)));
}

// RepeatWord 64 pixels a store; the last ones under a mask.
ENTRYBOX_TARGET_AVX512 inline void RepeatWordAvx512(uint8_t* row, int count, uint64_t word) {
  const __m512i pixels = _mm512_set1_epi64(static_cast<long long>(word));
  int done = 0;
  for (; done + 64 <= count; done += 64) _mm512_storeu_si512(row + done, pixels);
  const int left = count - done;
  if (left > 0) _mm512_mask_storeu_epi8(row + done, ~uint64_t{0} >> (64 - left), pixels);
}

#endif

// The rows [Y1, Y2] of a fill, Count pixels each from column X1 on, row y as Words[y mod 8]
// gives it, through Repeat, or memset for a run of rows of one colour where rows lie back to
// back.
template <void (*Repeat)(uint8_t*, int, uint64_t)>
__attribute__((always_inline)) inline void FillRows(const Surface& surface, int x1, int y1, int y2,
                                                    int count, const uint64_t* words) {
  // Whole rows lie back to back: rows of the same one colour are one run of bytes.
  const bool wholeRows = count == surface.pitch;
  for (int y = y1; y <= y2;) {
    uint8_t* row = surface.pixels + y * surface.pitch + x1;
    const uint64_t word = words[y & 7];
    if (!wholeRows || !OneColour(word)) {
      Repeat(row, count, word);
      ++y;
      continue;
    }
    int rows = 1;
    while (y + rows <= y2 && words[(y + rows) & 7] == word) ++rows;
    std::memset(row, static_cast<uint8_t>(word), static_cast<size_t>(count) * rows);
    y += rows;
  }
}

void FillRowsPlain(const Surface& surface, int x1, int y1, int y2, int count,
                   const uint64_t* words) {
  FillRows<RepeatWord>(surface, x1, y1, y2, count, words);
}

#ifdef ENTRYBOX_X86_VECTORS

ENTRYBOX_TARGET_AVX2 void FillRowsAvx2(const Surface& surface, int x1, int y1, int y2, int count,
                                       const uint64_t* words) {
  FillRows<RepeatWordAvx2>(surface, x1, y1, y2, count, words);
}

ENTRYBOX_TARGET_AVX512 void FillRowsAvx512(const Surface& surface, int x1, int y1, int y2,
                                           int count, const uint64_t* words) {
  FillRows<RepeatWordAvx512>(surface, x1, y1, y2, count, words);
}

#endif

}  // namespace

ClipRect WholeSurface(const Surface& surface) {
  return {0, 0, surface.width - 1, surface.height - 1};
}

ClipRect ClipToSurface(const Surface& surface, const ClipRect& clip) {
  return {std::max(clip.x1, 0), std::max(clip.y1, 0), std::min(clip.x2, surface.width - 1),
          std::min(clip.y2, surface.height - 1)};
}

void RasterPixel(const Surface& surface, const ClipRect& clip, int x, int y, uint8_t colour) {
  if (Inside(ClipToSurface(surface, clip), x, y)) surface.pixels[y * surface.pitch + x] = colour;
}

void RasterFill(const Surface& surface, const ClipRect& clip, int x1, int y1, int x2, int y2,
                const FillPattern& pattern, uint8_t colour, uint8_t background) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  const ClipRect c = ClipToSurface(surface, clip);
  x1 = std::max(x1, c.x1);
  y1 = std::max(y1, c.y1);
  x2 = std::min(x2, c.x2);
  y2 = std::min(y2, c.y2);
  if (x1 > x2 || y1 > y2) return;
  const int count = x2 - x1 + 1;
  // A fill of one colour throughout (the solid and the empty pattern, or any other in the
  // background's colour), as the program's bars are but the background: a memset a row, or one
  // for them all where they lie back to back.
  const auto all = [&pattern](uint8_t bits) {
    return std::all_of(pattern.begin(), pattern.end(), [bits](uint8_t row) { return row == bits; });
  };
  if (colour == background || all(0xFF) || all(0x00)) {
    const uint8_t value = pattern[0] == 0xFF ? colour : background;
    uint8_t* row = surface.pixels + y1 * surface.pitch + x1;
    if (count == surface.pitch) {
      std::memset(row, value, static_cast<size_t>(count) * (y2 - y1 + 1));
      return;
    }
    for (int y = y1; y <= y2; ++y, row += surface.pitch) std::memset(row, value, count);
    return;
  }
  uint64_t words[8];
  for (int i = 0; i < 8; ++i) words[i] = PatternWord(pattern[i], x1, colour, background);
#ifdef ENTRYBOX_X86_VECTORS
  switch (UsableVectors()) {
    case Vectors::kAvx512:
      return FillRowsAvx512(surface, x1, y1, y2, count, words);
    case Vectors::kAvx2:
      return FillRowsAvx2(surface, x1, y1, y2, count, words);
    case Vectors::kPlain:
      break;
  }
#endif
  FillRowsPlain(surface, x1, y1, y2, count, words);
}

void RasterLine(const Surface& surface, const ClipRect& clip, int x1, int y1, int x2, int y2,
                uint8_t colour) {
  const ClipRect c = ClipToSurface(surface, clip);
  if (y1 == y2) {  // horizontal: one clipped run
    if (y1 < c.y1 || y1 > c.y2) return;
    const int from = std::max(std::min(x1, x2), c.x1);
    const int to = std::min(std::max(x1, x2), c.x2);
    if (from <= to) std::memset(surface.pixels + y1 * surface.pitch + from, colour, to - from + 1);
    return;
  }
  if (x1 == x2) {  // vertical: one clipped column
    if (x1 < c.x1 || x1 > c.x2) return;
    const int from = std::max(std::min(y1, y2), c.y1);
    const int to = std::min(std::max(y1, y2), c.y2);
    for (int y = from; y <= to; ++y) surface.pixels[y * surface.pitch + x1] = colour;
    return;
  }
  // Bresenham: steps along the longer axis, every pixel tested against the clip.
  const int dx = std::abs(x2 - x1), sx = x1 < x2 ? 1 : -1;
  const int dy = -std::abs(y2 - y1), sy = y1 < y2 ? 1 : -1;
  int error = dx + dy;
  for (int x = x1, y = y1;;) {
    if (Inside(c, x, y)) surface.pixels[y * surface.pitch + x] = colour;
    if (x == x2 && y == y2) break;
    const int twice = 2 * error;
    if (twice >= dy) {
      error += dy;
      x += sx;
    }
    if (twice <= dx) {
      error += dx;
      y += sy;
    }
  }
}
