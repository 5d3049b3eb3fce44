// Bit planes from a bitmap and back. The visible part of a rectangle is found once. Where the
// processor has AVX2, the groups of eight pixels wholly inside it go four at a time through a
// register, and so do a row's last four groups under a mask where they lie on the surface; the
// rest go one at a time through a 64-bit word, the groups an edge cuts under a mask, and only
// those that hang over the surface's own edge pixel by pixel.
#include "platform/planes.h"

#include <algorithm>

#include "platform/cpu.h"
#include "platform/pixelbits.h"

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

// The last four groups of a row, done through a register as well when they lie on the surface:
// Offset bytes after the first wide group, with the chunk's columns [Keep1, Keep2) to be taken;
// Offset < 0 when there is no such chunk.
struct TailChunk {
  int offset = -1;
  int keep1 = 0, keep2 = 0;
};

//--- Thirty-two pixels in an AVX2 register ----------------------------------------------------

#ifdef ENTRYBOX_X86_VECTORS

bool HasAvx2() {
  return UsableVectors() >= Vectors::Avx2;
}

// 0xFF in the bytes [From, To) of a register, 0 elsewhere.
__attribute__((target("avx2"), always_inline)) inline __m256i BytesBetween(int from, int to) {
  const __m256i index =
      _mm256_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21,
                       22, 23, 24, 25, 26, 27, 28, 29, 30, 31);
  return _mm256_and_si256(_mm256_cmpgt_epi8(index, _mm256_set1_epi8(static_cast<char>(from - 1))),
                          _mm256_cmpgt_epi8(_mm256_set1_epi8(static_cast<char>(to)), index));
}

// 32 pixels at Pixels into four plane bytes at Planes (Stride a plane). Each group's bytes are
// turned around so that the leftmost pixel lands in bit 7; a shift brings bit p of every pixel
// to the top for movemask.
__attribute__((target("avx2"), always_inline)) inline void GatherChunk(__m256i v, uint8_t* planes,
                                                                       int stride) {
  const __m256i reverse = _mm256_setr_epi8(7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12, 11, 10, 9, 8, 7,
                                           6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12, 11, 10, 9, 8);
  v = _mm256_shuffle_epi8(v, reverse);
  StoreU32(planes, _mm256_movemask_epi8(_mm256_slli_epi16(v, 7)));
  StoreU32(planes + stride, _mm256_movemask_epi8(_mm256_slli_epi16(v, 6)));
  StoreU32(planes + 2 * stride, _mm256_movemask_epi8(_mm256_slli_epi16(v, 5)));
  StoreU32(planes + 3 * stride, _mm256_movemask_epi8(_mm256_slli_epi16(v, 4)));
}

// Groups wholly inside the rectangle, Groups (a multiple of 4) of each of Rows rows, from the
// surface (the first group's pixels at Pixels, Pitch bytes a row) into the planes (its plane
// bytes from Planes on, PlaneRow bytes a row, Stride a plane); then the Tail chunk, the pixels
// outside its kept columns saved as 0.
__attribute__((target("avx2"))) void GatherAvx2(const uint8_t* pixels, long pitch, uint8_t* planes,
                                                long planeRow, int stride, int rows, int groups,
                                                TailChunk tail) {
  const __m256i keep = BytesBetween(tail.keep1, tail.keep2);
  for (int r = 0; r < rows; ++r, pixels += pitch, planes += planeRow) {
    for (int group = 0; group < groups; group += 4) {
      GatherChunk(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(pixels + 8 * group)),
                  planes + group, stride);
    }
    if (tail.offset >= 0) {
      const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pixels + tail.offset));
      GatherChunk(_mm256_and_si256(v, keep), planes + tail.offset / 8, stride);
    }
  }
}

// 0xFF in each byte of Bytes whose pixel's own bit (7 - i for pixel i of a group) is set.
__attribute__((target("avx2"), always_inline)) inline __m256i BitSet(__m256i bytes) {
  const __m256i bit = _mm256_set1_epi64x(0x0102040810204080);
  return _mm256_cmpeq_epi8(_mm256_and_si256(bytes, bit), bit);
}

// Four groups' colour numbers from their plane bytes: Low holds planes 0 and 1 (bytes 0-7 and
// 8-15 of both halves), High planes 2 and 3, the four groups from byte Offset on. For each
// plane a shuffle gives every pixel its group's byte and BitSet a mask of the pixel's bit,
// which keeps the plane's bit of the colour.
__attribute__((target("avx2"), always_inline)) inline __m256i ColoursAvx2(__m256i low, __m256i high,
                                                                          int offset) {
  const __m256i first =
      _mm256_add_epi8(_mm256_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2,
                                       2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3),
                      _mm256_set1_epi8(static_cast<char>(offset)));
  const __m256i second = _mm256_add_epi8(first, _mm256_set1_epi8(8));
  const __m256i planes01 = _mm256_or_si256(
      _mm256_and_si256(BitSet(_mm256_shuffle_epi8(low, first)), _mm256_set1_epi8(1)),
      _mm256_and_si256(BitSet(_mm256_shuffle_epi8(low, second)), _mm256_set1_epi8(2)));
  const __m256i planes23 = _mm256_or_si256(
      _mm256_and_si256(BitSet(_mm256_shuffle_epi8(high, first)), _mm256_set1_epi8(4)),
      _mm256_and_si256(BitSet(_mm256_shuffle_epi8(high, second)), _mm256_set1_epi8(8)));
  return _mm256_or_si256(planes01, planes23);
}

// Four groups' colours put at At.
__attribute__((target("avx2"), always_inline)) inline void PutAvx2(uint8_t* at, __m256i colours) {
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(at), colours);
}

// Both halves of a register from two 8-byte halves (A in bytes 0-7, B in 8-15).
__attribute__((target("avx2"), always_inline)) inline __m256i Pair(__m128i a, __m128i b) {
  return _mm256_broadcastsi128_si256(_mm_unpacklo_epi64(a, b));
}

// Four groups' colours from four plane bytes each, the first group's at Planes (Stride a plane).
__attribute__((target("avx2"), always_inline)) inline __m256i FourGroups(const uint8_t* planes,
                                                                         int stride) {
  const __m256i low = Pair(_mm_loadu_si32(planes), _mm_loadu_si32(planes + stride));
  const __m256i high =
      Pair(_mm_loadu_si32(planes + 2 * stride), _mm_loadu_si32(planes + 3 * stride));
  return ColoursAvx2(low, high, 0);
}

// Groups wholly inside the rectangle and the clip, Groups (a multiple of 4) of each of Rows
// rows, from the planes (the first group's plane bytes at Planes, PlaneRow bytes a row, Stride
// a plane) onto the surface (its pixels at Pixels, Pitch bytes a row): eight groups a round
// while there are, with eight bytes of each plane in one load, then four. Then the Tail chunk,
// merged into what is there under a mask of its kept columns.
__attribute__((target("avx2"))) void ExpandAvx2(uint8_t* pixels, long pitch, const uint8_t* planes,
                                                long planeRow, int stride, int rows, int groups,
                                                TailChunk tail) {
  const __m256i keep = BytesBetween(tail.keep1, tail.keep2);
  for (int r = 0; r < rows; ++r, pixels += pitch, planes += planeRow) {
    const auto plane = [planes, stride](int p, int group) { return planes + p * stride + group; };
    int group = 0;
    for (; group + 8 <= groups; group += 8) {
      const __m256i low = Pair(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(plane(0, group))),
                               _mm_loadl_epi64(reinterpret_cast<const __m128i*>(plane(1, group))));
      const __m256i high = Pair(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(plane(2, group))),
                                _mm_loadl_epi64(reinterpret_cast<const __m128i*>(plane(3, group))));
      PutAvx2(pixels + 8 * group, ColoursAvx2(low, high, 0));
      PutAvx2(pixels + 8 * group + 32, ColoursAvx2(low, high, 4));
    }
    if (group < groups) PutAvx2(pixels + 8 * group, FourGroups(planes + group, stride));
    if (tail.offset >= 0) {
      __m256i* to = reinterpret_cast<__m256i*>(pixels + tail.offset);
      const __m256i there = _mm256_loadu_si256(to);
      const __m256i saved = FourGroups(planes + tail.offset / 8, stride);
      _mm256_storeu_si256(to, _mm256_blendv_epi8(there, saved, keep));
    }
  }
}

#endif

// How many of the groups [From, To) go through AVX2, from From on; the rest go by words.
int WideGroups(int from, int to) {
#ifdef ENTRYBOX_X86_VECTORS
  if (HasAvx2() && to > from) return (to - from) / 4 * 4;
#endif
  (void)from, (void)to;
  return 0;
}

// The tail chunk of rows whose columns [First, Last) are visible, Wide groups from the first
// whole one Whole1 on going through AVX2 already, with the image at X on a surface row of
// LineWidth pixels: the four last groups of the row, when there is a whole group, and they
// cover all that is left, lie on the row and start at a whole group. Saving keeps the chunk's
// columns up to Last (those before come out as they did already); drawing keeps only the ones
// not drawn yet.
TailChunk TailFor(bool saving, int x, int lineWidth, int stride, int whole1, int wide, int last) {
  TailChunk tail;
#ifdef ENTRYBOX_X86_VECTORS
  const int start = stride - 4, done = 8 * (whole1 + wide);
  if (!HasAvx2() || whole1 >= last / 8 || start < whole1 || whole1 + wide < start || done >= last ||
      x + 8 * stride > lineWidth) {
    return tail;
  }
  tail.offset = 8 * (start - whole1);
  tail.keep1 = saving ? 0 : done - 8 * start;
  tail.keep2 = last - 8 * start;
#endif
  (void)saving, (void)x, (void)lineWidth, (void)stride, (void)whole1, (void)wide, (void)last;
  return tail;
}

// What of the rows [Top, Bottom) of a Stride-byte-plane image at (X, Y), with columns
// [First, Last) visible, goes through AVX2: the Wide groups from the first whole one, Whole1,
// on, and the Tail chunk; and where that part starts on the surface and in the planes.
struct WidePlan {
  int whole1 = 0, wide = 0;
  TailChunk tail;
  long pixels = 0, planes = 0;  // offsets of the first wide group's pixel and plane byte

  bool Any() const { return wide > 0 || tail.offset >= 0; }
};

WidePlan PlanWide(bool saving, const Surface& surface, int x, int y, int stride, int first,
                  int last, int top) {
  WidePlan plan;
  plan.whole1 = GroupAtOrAfter(first);
  plan.wide = WideGroups(plan.whole1, last / 8);
  plan.tail = TailFor(saving, x, surface.width, stride, plan.whole1, plan.wide, last);
  plan.pixels = static_cast<long>(y + top) * surface.pitch + x + 8 * plan.whole1;
  plan.planes = static_cast<long>(top) * 4 * stride + plan.whole1;
  return plan;
}

//--- Rows -------------------------------------------------------------------------------------

// Columns [First, Last) of the image lie on the surface (inside the clip); image column c is
// Line[x + c], and the surface's row is Line[0] to Line[LineWidth - 1]. The Wide groups from
// the first whole one on are drawn already, and so is all after them with a Tail chunk.
void DrawRow(uint8_t* line, int lineWidth, int x, const uint8_t* planes, int stride, int first,
             int last, int wide, bool tail) {
  // A group the edge cuts: where its eight pixels are all on the surface's row, the word is
  // merged under a mask of the visible ones; else pixel by pixel.
  const auto cut = [&](int group) {
    const uint64_t word = Expand(planes + group, stride);
    const int from = std::max(8 * group, first), to = std::min(8 * group + 8, last);
    const int at = x + 8 * group;
    if (at >= 0 && at + 8 <= lineWidth) {
      const uint64_t there = LoadPixels(line + at);
      const uint64_t mask = ColumnMask(from - 8 * group, to - 8 * group);
      StorePixels(line + at, (there & ~mask) | (word & mask));
      return;
    }
    for (int c = from; c < to; ++c) {
      line[x + c] = static_cast<uint8_t>(word >> (8 * (c - 8 * group)));
    }
  };
  const int whole1 = GroupAtOrAfter(first), whole2 = last / 8;  // groups wholly visible
  if (whole1 >= whole2) {
    for (int group = first / 8; group <= (last - 1) / 8; ++group) cut(group);
    return;
  }
  if (8 * whole1 > first) cut(whole1 - 1);
  if (tail) return;
  for (int group = whole1 + wide; group < whole2; ++group) {
    StorePixels(line + x + 8 * group, Expand(planes + group, stride));
  }
  if (8 * whole2 < last) cut(whole2);
}

void DrawRows(const Surface& surface, int x, int y, int width, int top, int bottom, int first,
              int last, const uint8_t* planes) {
  const int stride = PlaneBytes(width);
  const WidePlan plan = PlanWide(false, surface, x, y, stride, first, last, top);
#ifdef ENTRYBOX_X86_VECTORS
  if (plan.Any()) {
    ExpandAvx2(surface.pixels + plan.pixels, surface.pitch, planes + plan.planes, 4L * stride,
               stride, bottom - top, plan.wide, plan.tail);
  }
#endif
  for (int r = top; r < bottom; ++r) {
    uint8_t* line = surface.pixels + static_cast<long>(y + r) * surface.pitch;
    DrawRow(line, surface.width, x, planes + static_cast<long>(r) * 4 * stride, stride, first, last,
            plan.wide, plan.tail.offset >= 0);
  }
}

}  // namespace

void SaveBitPlanes(const Surface& surface, int x, int y, int width, int height, uint8_t* planes) {
  const int stride = PlaneBytes(width);
  // The image's columns [first, last) and rows [top, bottom) lie on the surface.
  const int first = std::max(0, -x), last = std::min(width, surface.width - x);
  const int top = std::max(0, -y), bottom = std::min(height, surface.height - y);
  const bool visible = first < last && top < bottom;
  const WidePlan plan =
      visible ? PlanWide(true, surface, x, y, stride, first, last, top) : WidePlan{};
#ifdef ENTRYBOX_X86_VECTORS
  if (plan.Any()) {
    GatherAvx2(surface.pixels + plan.pixels, surface.pitch, planes + plan.planes, 4L * stride,
               stride, bottom - top, plan.wide, plan.tail);
  }
#endif
  const int whole1 = plan.whole1, whole2 = std::max(last / 8, whole1);
  // The groups from here on are saved already.
  const int saved = plan.tail.offset >= 0 ? stride : whole1 + plan.wide;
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
    int group = saved;
    for (; group < whole2; ++group) {
      Gather(LoadPixels(line + x + 8 * group), planes + group, stride);
    }
    for (; group < stride; ++group) cut(group);
  }
}

void DrawBitPlanes(const Surface& surface, const ClipRect& clip, int x, int y, int width,
                   int height, const uint8_t* planes) {
  const ClipRect c = ClipToSurface(surface, clip);
  const int first = std::max(0, c.x1 - x), last = std::min(width, c.x2 + 1 - x);
  const int top = std::max(0, c.y1 - y), bottom = std::min(height, c.y2 + 1 - y);
  if (first >= last || top >= bottom) return;
  DrawRows(surface, x, y, width, top, bottom, first, last, planes);
}
