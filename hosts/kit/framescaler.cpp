// The window's picture on plain buffers. A changed row is scaled once into the output and then
// copied to the Scale - 1 rows below it; at scale 1 eight pixels go a round through AVX2 where
// the processor has it, at scale 2 a pixel is one 64-bit store.
#include "hosts/kit/framescaler.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define ENTRYBOX_FRAME_AVX2 1
#endif

FramePlacement PlaceFrame(int outWidth, int outHeight, int width, int height) {
  const int scale = std::max(1, std::min(outWidth / width, outHeight / height));
  return {scale, (outWidth - width * scale) / 2, (outHeight - height * scale) / 2};
}

FrameBox TakeChanges(const ScreenView& video, std::vector<uint8_t>& shown, bool everything) {
  const int width = video.width, height = video.height;
  shown.resize(static_cast<size_t>(width) * height);
  int left = width, right = -1, top = height, bottom = -1;
  for (int y = 0; y < height; ++y) {
    const uint8_t* from = video.pixels + y * video.pitch;
    uint8_t* to = &shown[static_cast<size_t>(y) * width];
    int first = 0, last = width - 1;
    if (!everything) {
      if (std::memcmp(from, to, static_cast<size_t>(width)) == 0) continue;
      while (from[first] == to[first]) ++first;
      while (from[last] == to[last]) --last;
    }
    std::memcpy(to + first, from + first, static_cast<size_t>(last - first + 1));
    left = std::min(left, first);
    right = std::max(right, last);
    top = std::min(top, y);
    bottom = y;
  }
  if (bottom < 0) return {};
  return {left, top, right - left + 1, bottom - top + 1};
}

namespace {

void Store(uint32_t* at, uint64_t two) {
  std::memcpy(at, &two, sizeof two);
}

#ifdef ENTRYBOX_FRAME_AVX2

bool HasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}

// Count pixels of From at scale 1 into Row, eight a round: the 16 colours sit in two registers
// of eight, and each pixel's colour number picks from both (vpermd), its bit 3 choosing which.
// Returns how many pixels it did, a multiple of eight.
__attribute__((target("avx2"))) int ScaleRowAvx2(const uint8_t* from, int count,
                                                 const std::array<uint32_t, 16>& colours,
                                                 uint32_t* row) {
  const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(colours.data()));
  const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(colours.data() + 8));
  int x = 0;
  for (; x + 8 <= count; x += 8) {
    const __m256i numbers =
        _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(from + x)));
    const __m256 fromLow = _mm256_castsi256_ps(_mm256_permutevar8x32_epi32(low, numbers));
    const __m256 fromHigh = _mm256_castsi256_ps(_mm256_permutevar8x32_epi32(high, numbers));
    const __m256 bit3 = _mm256_castsi256_ps(_mm256_slli_epi32(numbers, 28));  // in the sign
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + x),
                        _mm256_castps_si256(_mm256_blendv_ps(fromLow, fromHigh, bit3)));
  }
  return x;
}

#endif

}  // namespace

void ScaleFrame(const std::vector<uint8_t>& shown, int width, FrameBox box, FramePlacement place,
                const std::array<uint32_t, 16>& colours, uint32_t* out, int outWidth, int outHeight,
                int outPitch) {
  const int s = place.scale;
  // The box's columns that land inside the output.
  int firstX = box.x, endX = box.x + box.width;
  while (firstX < endX && place.x + firstX * s < 0) ++firstX;
  while (endX > firstX && place.x + endX * s > outWidth) --endX;
  if (firstX >= endX) return;
  const int outLeft = place.x + firstX * s;
  const size_t rowPixels = static_cast<size_t>(endX - firstX) * s;
  for (int y = box.y; y < box.y + box.height; ++y) {
    const int outTop = place.y + y * s;
    if (outTop < 0 || outTop + s > outHeight) continue;
    uint32_t* row = out + static_cast<std::ptrdiff_t>(outTop) * outPitch + outLeft;
    const uint8_t* from = &shown[static_cast<size_t>(y) * width] + firstX;
    const int count = endX - firstX;
    if (s == 1) {
      int x = 0;
#ifdef ENTRYBOX_FRAME_AVX2
      if (HasAvx2()) x = ScaleRowAvx2(from, count, colours, row);
#endif
      for (; x < count; ++x) row[x] = colours[from[x] & 15];
    } else if (s == 2) {
      for (int x = 0; x < count; ++x) {
        const uint32_t colour = colours[from[x] & 15];
        Store(row + 2 * x, colour | static_cast<uint64_t>(colour) << 32);
      }
    } else {
      for (int x = 0; x < count; ++x) std::fill_n(row + x * s, s, colours[from[x] & 15]);
    }
    for (int copy = 1; copy < s; ++copy) {
      std::memcpy(row + static_cast<std::ptrdiff_t>(copy) * outPitch, row, rowPixels * 4);
    }
  }
}
