// The window's picture on plain buffers. A changed row is scaled once into the output and then
// copied to the Scale - 1 rows below it; at scales 1 and 2, where the processor has AVX2, eight
// pixels go a round through a register, at scale 2 straight into both rows.
#include "hosts/kit/framescaler.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "platform/cpu.h"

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

#ifdef ENTRYBOX_X86_VECTORS

bool HasAvx2() {
  return UsableVectors() >= Vectors::Avx2;
}

// Eight colour numbers at From as eight output pixels: the 16 colours sit in two registers of
// eight, and each number picks from both (vpermd), its bit 3 choosing which.
__attribute__((target("avx2"), always_inline)) inline __m256i EightPixels(const uint8_t* from,
                                                                          __m256i low,
                                                                          __m256i high) {
  const __m256i numbers =
      _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(from)));
  const __m256 fromLow = _mm256_castsi256_ps(_mm256_permutevar8x32_epi32(low, numbers));
  const __m256 fromHigh = _mm256_castsi256_ps(_mm256_permutevar8x32_epi32(high, numbers));
  const __m256 bit3 = _mm256_castsi256_ps(_mm256_slli_epi32(numbers, 28));  // in the sign
  return _mm256_castps_si256(_mm256_blendv_ps(fromLow, fromHigh, bit3));
}

// Count pixels of From into Row at scale 1, or at scale 2 into Row and the row below it,
// Pitch pixels further (each pixel twice in both), eight pixels a round. Returns how many
// pixels it did, a multiple of eight.
__attribute__((target("avx2"))) int ScaleRowAvx2(const uint8_t* from, int count,
                                                 const std::array<uint32_t, 16>& colours,
                                                 uint32_t* row, int scale, int pitch) {
  const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(colours.data()));
  const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(colours.data() + 8));
  const __m256i left = _mm256_setr_epi32(0, 0, 1, 1, 2, 2, 3, 3);
  const __m256i right = _mm256_setr_epi32(4, 4, 5, 5, 6, 6, 7, 7);
  int x = 0;
  for (; x + 8 <= count; x += 8) {
    const __m256i pixels = EightPixels(from + x, low, high);
    if (scale == 1) {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + x), pixels);
      continue;
    }
    const __m256i doubled[2] = {_mm256_permutevar8x32_epi32(pixels, left),
                                _mm256_permutevar8x32_epi32(pixels, right)};
    for (uint32_t* at : {row + 2 * x, row + pitch + 2 * x}) {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(at), doubled[0]);
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(at + 8), doubled[1]);
    }
  }
  return x;
}

#endif

}  // namespace

void ScaleFrame(const ScreenView& screen, FrameBox box, FramePlacement place,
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
    const uint8_t* from = screen.pixels + static_cast<std::ptrdiff_t>(y) * screen.pitch + firstX;
    const int count = endX - firstX;
    // The rows below the first that it wrote already: at scales 1 and 2 it writes them all, the
    // same way with AVX2 or without (so that the tests that turn AVX2 off check what a build
    // without it does).
    int copied = 1;
    if (s <= 2) {
      int x = 0;
#ifdef ENTRYBOX_X86_VECTORS
      if (HasAvx2()) x = ScaleRowAvx2(from, count, colours, row, s, outPitch);
#endif
      copied = s;
      for (; x < count; ++x) {
        const uint32_t colour = colours[from[x] & 15];
        if (s == 1) {
          row[x] = colour;
          continue;
        }
        for (uint32_t* at = row; at < row + static_cast<std::ptrdiff_t>(copied) * outPitch;
             at += outPitch) {
          Store(at + 2 * x, colour | static_cast<uint64_t>(colour) << 32);
        }
      }
    } else {
      for (int x = 0; x < count; ++x) std::fill_n(row + x * s, s, colours[from[x] & 15]);
    }
    for (int copy = copied; copy < s; ++copy) {
      std::memcpy(row + static_cast<std::ptrdiff_t>(copy) * outPitch, row, rowPixels * 4);
    }
  }
}
