// Tests of saving bitmap rectangles as bit planes and drawing them back: a small image against
// its bytes written out by hand, then against the layout's definition worked out a pixel at a
// time: every placement across the edges of a small bitmap, widths on and off the 8-pixel
// groups, clips inside and past the bitmap.
#include "platform/planes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tests/testkit/widepaths.h"

namespace {

constexpr uint8_t kGuard = 0xEE;

// A 141 x 11 bitmap of scrambled bytes inside a buffer with guard bytes after every row and
// guard rows above and below.
struct Board {
  static constexpr int kWidth = 141, kHeight = 11, kPitch = 149, kGuardRows = 2;
  std::vector<uint8_t> bytes = std::vector<uint8_t>((kHeight + 2 * kGuardRows) * kPitch, kGuard);

  explicit Board(uint32_t seed, uint8_t mask) {
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        seed = seed * 1103515245u + 12345u;
        At(x, y) = static_cast<uint8_t>(seed >> 16) & mask;
      }
    }
  }
  Surface surface() { return {bytes.data() + kGuardRows * kPitch, kWidth, kHeight, kPitch}; }
  uint8_t& At(int x, int y) { return bytes[(y + kGuardRows) * kPitch + x]; }
};

// The planes of the rectangle by definition: bit p of each pixel's colour in plane p, the
// leftmost pixel in bit 7, 0 off the bitmap and after the last column.
std::vector<uint8_t> Defined(Board& board, int x, int y, int width, int height) {
  const int stride = PlaneBytes(width);
  std::vector<uint8_t> planes(4 * stride * height, 0);
  for (int r = 0; r < height; ++r) {
    for (int c = 0; c < width; ++c) {
      const int px = x + c, py = y + r;
      if (px < 0 || py < 0 || px >= Board::kWidth || py >= Board::kHeight) continue;
      for (int p = 0; p < 4; ++p) {
        if (board.At(px, py) >> p & 1) planes[(4 * r + p) * stride + c / 8] |= 0x80 >> c % 8;
      }
    }
  }
  return planes;
}

// Rectangles that start before, on and after the bitmap's edges, with widths on and off the
// 8-pixel groups, up to many groups wide; heights that fit and that run past the top and bottom.
const int kXs[] = {-20, -9, -8, -7, -1, 0, 1, 3, 7, 8, 9, 15, 16, 77, 133, 134, 135, 140, 141, 144};
const int kWidths[] = {1, 2, 7, 8, 9, 15, 16, 17, 23, 24, 33, 37, 40, 64, 130};
const int kYs[] = {-4, -1, 0, 3, 10, 11};
const int kHeights[] = {1, 2, 5, 17};

// Every kind of path the processor has, then the word-at-a-time paths alone.
using BitPlanes = WidePaths;

// A 74 x 2 image: nine groups of the same eight pixels and two more in each row, and its planes
// worked out by hand (plane p holds bit p of each colour, the leftmost pixel in bit 7).
constexpr uint8_t kHandGroup[2][8] = {{15, 0, 1, 2, 4, 8, 3, 12}, {0, 0, 0, 0, 0, 0, 0, 0}};
constexpr uint8_t kHandLast[2][2] = {{5, 10}, {9, 6}};
constexpr uint8_t kHandGroupPlanes[2][4] = {{0xA2, 0x92, 0x89, 0x85}, {0x00, 0x00, 0x00, 0x00}};
constexpr uint8_t kHandLastPlanes[2][4] = {{0x80, 0x40, 0x80, 0x40}, {0x80, 0x40, 0x40, 0x80}};

TEST_P(BitPlanes, AnImageSavesToThePlanesWorkedOutByHandAndDrawsBack) {
  constexpr int kWidth = 74, kHeight = 2, kPitch = 80, kStride = 10;
  std::vector<uint8_t> image(kPitch * kHeight, kGuard), planes;
  for (int r = 0; r < kHeight; ++r) {
    for (int c = 0; c < kWidth; ++c) {
      image[r * kPitch + c] = c < 72 ? kHandGroup[r][c % 8] : kHandLast[r][c - 72];
    }
    for (int p = 0; p < 4; ++p) {
      planes.insert(planes.end(), kStride - 1, kHandGroupPlanes[r][p]);
      planes.push_back(kHandLastPlanes[r][p]);
    }
  }
  std::vector<uint8_t> saved(planes.size());
  SaveBitPlanes({image.data(), kWidth, kHeight, kPitch}, 0, 0, kWidth, kHeight, saved.data());
  EXPECT_EQ(saved, planes);
  std::vector<uint8_t> drawn(image.size(), kGuard);
  const Surface surface{drawn.data(), kWidth, kHeight, kPitch};
  DrawBitPlanes(surface, WholeSurface(surface), 0, 0, kWidth, kHeight, planes.data());
  EXPECT_EQ(drawn, image);
}

TEST_P(BitPlanes, SavedPlanesFollowTheLayoutWhereverTheRectangleLies) {
  Board board(7, 0xFF);  // colour numbers above 15 keep only their low four bits
  for (const int x : kXs) {
    for (const int width : kWidths) {
      for (const int y : kYs) {
        for (const int height : kHeights) {
          const std::vector<uint8_t> want = Defined(board, x, y, width, height);
          std::vector<uint8_t> got(want.size() + 16, kGuard);
          SaveBitPlanes(board.surface(), x, y, width, height, got.data());
          const std::vector<uint8_t> guard(got.begin() + want.size(), got.end());
          got.resize(want.size());
          if (got == want && guard == std::vector<uint8_t>(16, kGuard)) continue;
          ADD_FAILURE() << "rectangle " << width << " x " << height << " at " << x << "," << y
                        << (got == want ? ": wrote past its planes" : ": planes differ");
          return;
        }
      }
    }
  }
}

TEST_P(BitPlanes, DrawnPlanesReplaceEachVisiblePixelAndTouchNothingElse) {
  const ClipRect kClips[] = {
      {0, 0, 140, 10}, {5, 2, 130, 8}, {-50, -50, 199, 99}, {9, 3, 9, 3}, {6, 6, 5, 5}};
  // Saved planes of any bits, padding included: only the image's own columns may show.
  std::vector<uint8_t> planes(4 * PlaneBytes(130) * 17);
  uint32_t seed = 99;
  for (uint8_t& b : planes) b = static_cast<uint8_t>((seed = seed * 1103515245u + 12345u) >> 16);
  for (const ClipRect& clip : kClips) {
    for (const int x : kXs) {
      for (const int width : kWidths) {
        for (const int y : kYs) {
          for (const int height : kHeights) {
            Board want(3, 15), got(3, 15);
            const int stride = PlaneBytes(width);
            for (int r = 0; r < height; ++r) {
              for (int c = 0; c < width; ++c) {
                const int px = x + c, py = y + r;
                if (px < std::max(clip.x1, 0) || px > std::min(clip.x2, Board::kWidth - 1) ||
                    py < std::max(clip.y1, 0) || py > std::min(clip.y2, Board::kHeight - 1))
                  continue;
                uint8_t saved = 0;
                for (int p = 0; p < 4; ++p) {
                  if (planes[(4 * r + p) * stride + c / 8] & 0x80 >> c % 8) saved |= 1 << p;
                }
                want.At(px, py) = saved;
              }
            }
            DrawBitPlanes(got.surface(), clip, x, y, width, height, planes.data());
            if (got.bytes == want.bytes) continue;
            ADD_FAILURE() << width << " x " << height << " at " << x << "," << y << " in "
                          << clip.x1 << "," << clip.y1 << " - " << clip.x2 << "," << clip.y2;
            return;
          }
        }
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Paths, BitPlanes, testing::ValuesIn(KindsOfPath()), KindName);

}  // namespace
