// Tests of 8 x 8 text on a small bitmap against the font table worked out a pixel at a time:
// text placed across every edge of the bitmap and of clips inside and past it, at sizes 1 to 3,
// over a background that must show through wherever a glyph has no ink.
#include "platform/glyphs.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/font8x8.h"

namespace {

constexpr uint8_t kGuard = 0xEE;

// A 29 x 21 bitmap of scrambled colours inside a buffer with guard bytes after every row and
// guard rows above and below.
struct Board {
  static constexpr int kWidth = 29, kHeight = 21, kPitch = 35, kGuardRows = 2;
  std::vector<uint8_t> bytes = std::vector<uint8_t>((kHeight + 2 * kGuardRows) * kPitch, kGuard);

  Board() {
    uint32_t seed = 5;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) At(x, y) = (seed = seed * 1103515245u + 12345u) >> 16 & 15;
    }
  }
  Surface surface() { return {bytes.data() + kGuardRows * kPitch, kWidth, kHeight, kPitch}; }
  uint8_t& At(int x, int y) { return bytes[(y + kGuardRows) * kPitch + x]; }
};

TEST(BitmapText, EveryGlyphIsItsFontPixelsCutToTheClipWhereverItLies) {
  // A full block, a checkerboard and letters with open sides.
  const std::string_view kText = "\xDB\xB1Wg";
  const ClipRect kClips[] = {{0, 0, 28, 20}, {3, 2, 17, 13}, {-40, -40, 90, 90}, {6, 6, 5, 5}};
  for (const ClipRect& clip : kClips) {
    for (int size = 1; size <= 3; ++size) {
      for (int y = -8 * size - 1; y <= Board::kHeight; ++y) {
        for (int x = -32 * size - 1; x <= Board::kWidth; ++x) {
          Board want, got;
          for (size_t i = 0; i < kText.size(); ++i) {
            const unsigned char* rows = kFont8x8[static_cast<unsigned char>(kText[i])];
            for (int py = 0; py < 8 * size; ++py) {
              for (int px = 0; px < 8 * size; ++px) {
                const int sx = x + static_cast<int>(i) * 8 * size + px, sy = y + py;
                if (!(rows[py / size] & 0x80 >> px / size)) continue;
                if (sx < std::max(clip.x1, 0) || sx > std::min(clip.x2, Board::kWidth - 1) ||
                    sy < std::max(clip.y1, 0) || sy > std::min(clip.y2, Board::kHeight - 1))
                  continue;
                want.At(sx, sy) = 9;
              }
            }
          }
          DrawBitmapText(got.surface(), clip, x, y, kText, size, 9);
          if (got.bytes == want.bytes) continue;
          ADD_FAILURE() << "size " << size << " at " << x << "," << y << " in " << clip.x1 << ","
                        << clip.y1 << " - " << clip.x2 << "," << clip.y2;
          return;
        }
      }
    }
  }
}

}  // namespace
