// Bit planes from a bitmap and back. The visible part of a rectangle is found once; the groups
// of eight pixels wholly inside it go four at a time through AVX2 where the processor has it,
// the rest one at a time through a 64-bit word, and so do the groups an edge cuts, under a mask,
// unless they hang over the surface's own edge: only those go pixel by pixel.
#include "platform/planes.h"

#include <algorithm>

#include "platform/pixelbits.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define ENTRYBOX_PLANES_AVX2 1
#endif

namespace {

// Rounds a group boundary up: the first group that starts at or after Column.
int GroupAtOrAfter(int column) {
  return (column + 7) / 8;
}

//--- Eight pixels in a 64-bit word ------------------------------------------------------------

// Eight saved pixels of plane bytes Planes[p * Stride] as one word of colour numbers.
uint64_t Expand(const uint8_t* planes, int stride) {
  return kBitsToBytes[planes[0]] | kBitsToBytes[planes[stride]] << 1 |
         kBitsToBytes[planes[2 * stride]] << 2 | kBitsToBytes[planes[3 * stride]] << 3;
}

// A word of eight colour numbers into its four plane bytes, Planes[p * Stride].
void Gather(uint64_t word, uint8_t* planes, int stride) {
  planes[0] = BytesToBits(word);
  planes[stride] = BytesToBits(word >> 1);
  planes[2 * stride] = BytesToBits(word >> 2);
  planes[3 * stride] = BytesToBits(word >> 3);
}

// The bytes [From, To) of a word, 0 <= From < To <= 8.
uint64_t ColumnMask(int from, int to) {
  return (~uint64_t{0} << 8 * from) & (~uint64_t{0} >> 8 * (8 - to));
}

template <PlaneOp op>
uint64_t Combine(uint64_t there, uint64_t saved) {
  switch (op) {
    case PlaneOp::Xor:
      return there ^ saved;
    case PlaneOp::Or:
      return there | saved;
    case PlaneOp::And:
      return there & saved;
    case PlaneOp::Not:
      return ~saved & (kEachByte * 15);
    case PlaneOp::Copy:
      break;
  }
  return saved;
}

//--- Thirty-two pixels in an AVX2 register ----------------------------------------------------

#ifdef ENTRYBOX_PLANES_AVX2

bool HasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}

// Groups [From, To) of a row, To - From a multiple of 4, from the row's pixels (image column c
// at Pixels[c]) into its planes. Each group's bytes are turned around so that the leftmost
// pixel lands in bit 7; a shift then brings bit p of every pixel to the top for movemask.
__attribute__((target("avx2"))) void GatherAvx2(const uint8_t* pixels, uint8_t* planes, int stride,
                                                int from, int to) {
  const __m256i reverse = _mm256_setr_epi8(7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12, 11, 10, 9, 8, 7,
                                           6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12, 11, 10, 9, 8);
  for (int group = from; group < to; group += 4) {
    __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pixels + 8 * group));
    v = _mm256_shuffle_epi8(v, reverse);
    uint8_t* out = planes + group;
    StoreU32(out, _mm256_movemask_epi8(_mm256_slli_epi16(v, 7)));
    StoreU32(out + stride, _mm256_movemask_epi8(_mm256_slli_epi16(v, 6)));
    StoreU32(out + 2 * stride, _mm256_movemask_epi8(_mm256_slli_epi16(v, 5)));
    StoreU32(out + 3 * stride, _mm256_movemask_epi8(_mm256_slli_epi16(v, 4)));
  }
}

// 0xFF in each byte of Bytes whose pixel's own bit (7 - i for pixel i of a group) is set.
__attribute__((target("avx2"), always_inline)) inline __m256i BitSet(__m256i bytes) {
  const __m256i bit = _mm256_set1_epi64x(0x0102040810204080);
  return _mm256_cmpeq_epi8(_mm256_and_si256(bytes, bit), bit);
}

// Four groups' colour numbers from their plane bytes: Low holds planes 0 and 1 (bytes 0-7 and
// 8-15 of both halves), High planes 2 and 3, the four groups from byte Offset on. For each
// plane a shuffle gives every pixel its group's byte and BitSet a mask of the pixel's bit;
// 0 - mask is 1 where it is set, and doubling from plane 3 down puts plane p at bit p.
__attribute__((target("avx2"), always_inline)) inline __m256i ColoursAvx2(__m256i low, __m256i high,
                                                                          int offset) {
  const __m256i first =
      _mm256_add_epi8(_mm256_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2,
                                       2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3),
                      _mm256_set1_epi8(static_cast<char>(offset)));
  const __m256i second = _mm256_add_epi8(first, _mm256_set1_epi8(8));
  __m256i c = _mm256_sub_epi8(_mm256_setzero_si256(), BitSet(_mm256_shuffle_epi8(high, second)));
  c = _mm256_sub_epi8(_mm256_add_epi8(c, c), BitSet(_mm256_shuffle_epi8(high, first)));
  c = _mm256_sub_epi8(_mm256_add_epi8(c, c), BitSet(_mm256_shuffle_epi8(low, second)));
  return _mm256_sub_epi8(_mm256_add_epi8(c, c), BitSet(_mm256_shuffle_epi8(low, first)));
}

// Four groups' colours put at At, combined by Op with what is there.
__attribute__((target("avx2"), always_inline)) inline void PutAvx2(uint8_t* at, __m256i colours,
                                                                   PlaneOp op) {
  __m256i* to = reinterpret_cast<__m256i*>(at);
  switch (op) {
    case PlaneOp::Xor:
      colours = _mm256_xor_si256(_mm256_loadu_si256(to), colours);
      break;
    case PlaneOp::Or:
      colours = _mm256_or_si256(_mm256_loadu_si256(to), colours);
      break;
    case PlaneOp::And:
      colours = _mm256_and_si256(_mm256_loadu_si256(to), colours);
      break;
    case PlaneOp::Not:
      colours = _mm256_xor_si256(colours, _mm256_set1_epi8(15));
      break;
    case PlaneOp::Copy:
      break;
  }
  _mm256_storeu_si256(to, colours);
}

// Both halves of a register from two 8-byte halves (A in bytes 0-7, B in 8-15).
__attribute__((target("avx2"), always_inline)) inline __m256i Pair(__m128i a, __m128i b) {
  return _mm256_broadcastsi128_si256(_mm_unpacklo_epi64(a, b));
}

// Groups [From, To) of a row, To - From a multiple of 4, from its planes onto the row's pixels
// (image column c at Pixels[c]), combined by Op: eight groups a round while there are, with
// eight bytes of each plane in one load, then four.
__attribute__((target("avx2"))) void ExpandAvx2(uint8_t* pixels, const uint8_t* planes, int stride,
                                                int from, int to, PlaneOp op) {
  const auto plane = [planes, stride](int p, int group) { return planes + p * stride + group; };
  int group = from;
  for (; group + 8 <= to; group += 8) {
    const __m256i low = Pair(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(plane(0, group))),
                             _mm_loadl_epi64(reinterpret_cast<const __m128i*>(plane(1, group))));
    const __m256i high = Pair(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(plane(2, group))),
                              _mm_loadl_epi64(reinterpret_cast<const __m128i*>(plane(3, group))));
    PutAvx2(pixels + 8 * group, ColoursAvx2(low, high, 0), op);
    PutAvx2(pixels + 8 * group + 32, ColoursAvx2(low, high, 4), op);
  }
  if (group < to) {
    const __m256i low = Pair(_mm_loadu_si32(plane(0, group)), _mm_loadu_si32(plane(1, group)));
    const __m256i high = Pair(_mm_loadu_si32(plane(2, group)), _mm_loadu_si32(plane(3, group)));
    PutAvx2(pixels + 8 * group, ColoursAvx2(low, high, 0), op);
  }
}

#endif

// How many of the groups [From, To) go through AVX2, from From on; the rest go by words.
int WideGroups(int from, int to) {
#ifdef ENTRYBOX_PLANES_AVX2
  if (HasAvx2() && to > from) return (to - from) / 4 * 4;
#endif
  (void)from, (void)to;
  return 0;
}

//--- Rows -------------------------------------------------------------------------------------

// Columns [First, Last) of the image lie on the surface (inside the clip); image column c is
// Line[x + c], and the surface's row is Line[0] to Line[LineWidth - 1].
template <PlaneOp op>
void DrawRow(uint8_t* line, int lineWidth, int x, const uint8_t* planes, int stride, int first,
             int last) {
  // A group the edge cuts: where its eight pixels are all on the surface's row, the word is
  // merged under a mask of the visible ones; else pixel by pixel.
  const auto cut = [&](int group) {
    const uint64_t word = Expand(planes + group, stride);
    const int from = std::max(8 * group, first), to = std::min(8 * group + 8, last);
    const int at = x + 8 * group;
    if (at >= 0 && at + 8 <= lineWidth) {
      const uint64_t there = LoadPixels(line + at);
      const uint64_t mask = ColumnMask(from - 8 * group, to - 8 * group);
      StorePixels(line + at, (there & ~mask) | (Combine<op>(there, word) & mask));
      return;
    }
    for (int c = from; c < to; ++c) {
      const uint64_t saved = word >> (8 * (c - 8 * group)) & 0xFF;
      line[x + c] = static_cast<uint8_t>(Combine<op>(line[x + c], saved));
    }
  };
  const int whole1 = GroupAtOrAfter(first), whole2 = last / 8;  // groups wholly visible
  if (whole1 >= whole2) {
    for (int group = first / 8; group <= (last - 1) / 8; ++group) cut(group);
    return;
  }
  if (8 * whole1 > first) cut(whole1 - 1);
  int group = whole1;
#ifdef ENTRYBOX_PLANES_AVX2
  if (const int wide = WideGroups(whole1, whole2)) {
    ExpandAvx2(line + x, planes, stride, whole1, whole1 + wide, op);
    group += wide;
  }
#endif
  for (; group < whole2; ++group) {
    const uint64_t saved = Expand(planes + group, stride);
    uint8_t* at = line + x + 8 * group;
    StorePixels(at, op == PlaneOp::Copy ? saved : Combine<op>(LoadPixels(at), saved));
  }
  if (8 * whole2 < last) cut(whole2);
}

template <PlaneOp op>
void DrawRows(const Surface& surface, int x, int y, int width, int top, int bottom, int first,
              int last, const uint8_t* planes) {
  const int stride = PlaneBytes(width);
  for (int r = top; r < bottom; ++r) {
    uint8_t* line = surface.pixels + static_cast<long>(y + r) * surface.pitch;
    DrawRow<op>(line, surface.width, x, planes + static_cast<long>(r) * 4 * stride, stride, first,
                last);
  }
}

}  // namespace

void SaveBitPlanes(const Surface& surface, int x, int y, int width, int height, uint8_t* planes) {
  const int stride = PlaneBytes(width);
  // The image's columns [first, last) and rows [top, bottom) lie on the surface.
  const int first = std::max(0, -x), last = std::min(width, surface.width - x);
  const int top = std::max(0, -y), bottom = std::min(height, surface.height - y);
  const int whole1 = GroupAtOrAfter(first), whole2 = std::max(last / 8, whole1);
  const int wide = WideGroups(whole1, whole2);
  for (int r = 0; r < height; ++r, planes += 4 * stride) {
    if (r < top || r >= bottom || first >= last) {
      std::fill(planes, planes + 4 * stride, 0);
      continue;
    }
    // Image column c is Line[x + c].
    const uint8_t* line = surface.pixels + static_cast<long>(y + r) * surface.pitch;
    // A group the edge cuts, or that runs past the last column: the missing pixels are 0.
    // Where all eight are on the surface's row they come in one word under a mask.
    const auto cut = [&](int group) {
      const int from = std::max(8 * group, first), to = std::min(8 * group + 8, last);
      const int at = x + 8 * group;
      uint64_t word = 0;
      if (from >= to) {
      } else if (at >= 0 && at + 8 <= surface.width) {
        word = LoadPixels(line + at) & ColumnMask(from - 8 * group, to - 8 * group);
      } else {
        for (int c = from; c < to; ++c) word |= uint64_t{line[x + c]} << (8 * (c - 8 * group));
      }
      Gather(word, planes + group, stride);
    };
    for (int group = 0; group < whole1; ++group) cut(group);
    int group = whole1;
#ifdef ENTRYBOX_PLANES_AVX2
    if (wide > 0) GatherAvx2(line + x, planes, stride, whole1, whole1 + wide);
#endif
    for (group += wide; group < whole2; ++group) {
      Gather(LoadPixels(line + x + 8 * group), planes + group, stride);
    }
    for (; group < stride; ++group) cut(group);
  }
}

void DrawBitPlanes(const Surface& surface, const ClipRect& clip, int x, int y, int width,
                   int height, const uint8_t* planes, PlaneOp op) {
  const ClipRect c = ClipToSurface(surface, clip);
  const int first = std::max(0, c.x1 - x), last = std::min(width, c.x2 + 1 - x);
  const int top = std::max(0, c.y1 - y), bottom = std::min(height, c.y2 + 1 - y);
  if (first >= last || top >= bottom) return;
  switch (op) {
    case PlaneOp::Copy:
      return DrawRows<PlaneOp::Copy>(surface, x, y, width, top, bottom, first, last, planes);
    case PlaneOp::Xor:
      return DrawRows<PlaneOp::Xor>(surface, x, y, width, top, bottom, first, last, planes);
    case PlaneOp::Or:
      return DrawRows<PlaneOp::Or>(surface, x, y, width, top, bottom, first, last, planes);
    case PlaneOp::And:
      return DrawRows<PlaneOp::And>(surface, x, y, width, top, bottom, first, last, planes);
    case PlaneOp::Not:
      return DrawRows<PlaneOp::Not>(surface, x, y, width, top, bottom, first, last, planes);
  }
}
