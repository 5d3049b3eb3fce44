// The window's picture on plain buffers. A changed row is scaled once into the output and then
// copied to the Scale - 1 rows below it.
#include "hosts/kit/framescaler.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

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
    const uint8_t* from = &shown[static_cast<size_t>(y) * width];
    if (s == 1) {
      for (int x = firstX; x < endX; ++x) row[x - firstX] = colours[from[x] & 15];
    } else {
      for (int x = firstX; x < endX; ++x) {
        std::fill_n(row + (x - firstX) * s, s, colours[from[x] & 15]);
      }
    }
    for (int copy = 1; copy < s; ++copy) {
      std::memcpy(row + static_cast<std::ptrdiff_t>(copy) * outPitch, row, rowPixels * 4);
    }
  }
}
