// Tests of the raster painter on a small bitmap with guard bytes around it: fills with their
// corners in any order, clipping, pattern alignment to absolute coordinates, rows of every
// length on every kind of path, and lines.
#include "platform/raster.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/testkit/widepaths.h"

namespace {

constexpr uint8_t kGuard = 0xEE;  // never a colour the tests draw
constexpr uint8_t kBlank = 0xB0;  // what the bitmap holds before drawing

// A 24 x 16 bitmap inside a larger buffer: every row has guard bytes after it (pitch > width)
// and there are guard rows above and below, so any write outside the bitmap shows.
class Canvas {
 public:
  static constexpr int kWidth = 24, kHeight = 16, kPitch = 29, kGuardRows = 2;

  Canvas() : buffer_((kHeight + 2 * kGuardRows) * kPitch, kGuard) {
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) At(x, y) = kBlank;
    }
  }

  Surface surface() { return {buffer_.data() + kGuardRows * kPitch, kWidth, kHeight, kPitch}; }
  uint8_t& At(int x, int y) { return buffer_[(y + kGuardRows) * kPitch + x]; }

  // Success when every pixel is Expected(x, y) and every guard byte is untouched.
  testing::AssertionResult Holds(const std::function<uint8_t(int, int)>& expected) {
    std::ostringstream why;
    int wrong = 0;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        if (At(x, y) == expected(x, y)) continue;
        if (++wrong <= 6) {
          why << " (" << x << "," << y << ")=" << int{At(x, y)} << " not " << int{expected(x, y)};
        }
      }
    }
    for (size_t i = 0; i < buffer_.size(); ++i) {
      const int row = static_cast<int>(i) / kPitch - kGuardRows, column = i % kPitch;
      const bool inside = row >= 0 && row < kHeight && column < kWidth;
      if (!inside && buffer_[i] != kGuard) {
        if (++wrong <= 6) why << " guard byte at row " << row << " column " << column;
      }
    }
    if (wrong == 0) return testing::AssertionSuccess();
    return testing::AssertionFailure() << wrong << " wrong:" << why.str() << "\n" << Picture();
  }

 private:
  std::string Picture() {
    std::string text;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        const uint8_t v = At(x, y);
        text += v == kBlank ? '.' : (v < 16 ? "0123456789ABCDEF"[v] : '?');
      }
      text += '\n';
    }
    return text;
  }

  std::vector<uint8_t> buffer_;
};

constexpr FillPattern kSolid = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
// Every row different, with an all-clear and an all-set row and no symmetry, so that a row or
// column taken from the wrong place shows.
constexpr FillPattern kUneven = {0x80, 0x00, 0xFF, 0x31, 0x0E, 0xC0, 0x55, 0x03};

bool InRect(int x, int y, int x1, int y1, int x2, int y2) {
  return x >= x1 && x <= x2 && y >= y1 && y <= y2;
}

// ---- Fills ------------------------------------------------------------------------------

TEST(RasterFill, CornersInAnyOrderFillTheSameRectangle) {
  const int x1 = 3, y1 = 2, x2 = 17, y2 = 9;
  const int corners[][4] = {{x1, y1, x2, y2}, {x2, y1, x1, y2}, {x1, y2, x2, y1}, {x2, y2, x1, y1}};
  for (const auto& c : corners) {
    SCOPED_TRACE(testing::Message() << c[0] << "," << c[1] << " - " << c[2] << "," << c[3]);
    Canvas canvas;
    RasterFill(canvas.surface(), WholeSurface(canvas.surface()), c[0], c[1], c[2], c[3], kSolid, 5,
               0);
    EXPECT_TRUE(canvas.Holds(
        [&](int x, int y) { return InRect(x, y, x1, y1, x2, y2) ? uint8_t{5} : kBlank; }));
  }
}

TEST(RasterFill, StaysInsideTheClipAndTheSurface) {
  struct Case {
    ClipRect clip;
    int x1, y1, x2, y2;
    ClipRect drawn;  // what the fill may cover
  } const kCases[] = {
      {{4, 3, 12, 10}, 0, 0, 23, 15, {4, 3, 12, 10}},                  // cut to the clip
      {{4, 3, 12, 10}, 10, 8, 30, 30, {10, 8, 12, 10}},                // overlapping a corner
      {{-50, -50, 500, 500}, -9, -9, 99, 99, {0, 0, 23, 15}},          // clip past the surface
      {{0, 0, 23, 15}, -32768, -32768, 32767, 32767, {0, 0, 23, 15}},  // 16-bit extremes
      {{4, 3, 12, 10}, 13, 0, 20, 15, {0, 0, -1, -1}},                 // right of the clip
      {{0, 0, 23, 15}, 24, 0, 30, 15, {0, 0, -1, -1}},                 // right of the surface
      {{0, 0, 23, 15}, 0, -10, 23, -1, {0, 0, -1, -1}},                // above the surface
      {{5, 5, 4, 10}, 0, 0, 23, 15, {0, 0, -1, -1}},                   // empty clip
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message()
                 << c.x1 << "," << c.y1 << " - " << c.x2 << "," << c.y2 << " in " << c.clip.x1
                 << "," << c.clip.y1 << " - " << c.clip.x2 << "," << c.clip.y2);
    Canvas canvas;
    RasterFill(canvas.surface(), c.clip, c.x1, c.y1, c.x2, c.y2, kSolid, 9, 0);
    const ClipRect d = c.drawn;
    EXPECT_TRUE(canvas.Holds(
        [&](int x, int y) { return InRect(x, y, d.x1, d.y1, d.x2, d.y2) ? uint8_t{9} : kBlank; }));
  }
}

TEST(RasterFill, PatternFollowsAbsoluteCoordinates) {
  // Wherever a fill starts, pixel (x, y) shows bit 7 - (x mod 8) of row y mod 8.
  struct Case {
    int x1, y1, x2, y2;
  } const kCases[] = {
      {0, 0, 23, 15}, {3, 5, 22, 14}, {7, 1, 7, 12}, {1, 9, 4, 9}, {5, 0, 20, 2}, {9, 3, 10, 4},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << " - " << c.x2 << "," << c.y2);
    Canvas canvas;
    RasterFill(canvas.surface(), WholeSurface(canvas.surface()), c.x1, c.y1, c.x2, c.y2, kUneven,
               12, 1);
    EXPECT_TRUE(canvas.Holds([&](int x, int y) {
      if (!InRect(x, y, c.x1, c.y1, c.x2, c.y2)) return kBlank;
      return (kUneven[y % 8] & (0x80 >> (x % 8))) ? uint8_t{12} : uint8_t{1};
    }));
  }
}

TEST(RasterFill, PatternIsAnchoredToTheScreenNotToTheClip) {
  Canvas canvas;
  RasterFill(canvas.surface(), ClipRect{5, 3, 19, 13}, 0, 0, 23, 15, kUneven, 7, 0);
  EXPECT_TRUE(canvas.Holds([&](int x, int y) {
    if (!InRect(x, y, 5, 3, 19, 13)) return kBlank;
    return (kUneven[y % 8] & (0x80 >> (x % 8))) ? uint8_t{7} : uint8_t{0};
  }));
}

// Fills of rows long enough for the widest stores, wherever they start and end: against the
// pattern pixel by pixel, on a bitmap whose rows have guard bytes after them and on one whose
// rows lie back to back (where rows of one colour are filled as one run), with a pattern of
// rows of one colour, rows of two and a colour the same as the background.
using RasterFillRows = WidePaths;

TEST_P(RasterFillRows, EveryLengthAndStartFollowsThePattern) {
  constexpr FillPattern kMixed = {0xFF, 0xFF, 0x00, 0x5A, 0x00, 0x00, 0x81, 0xFF};
  struct Case {
    uint8_t colour, background;
  } const kColours[] = {{6, 1}, {9, 9}};
  for (const int pitch : {150, 157}) {  // 150: rows back to back
    constexpr int kWidth = 150, kHeight = 19;
    for (const Case& c : kColours) {
      for (const int x1 : {0, 1, 3, 7, 8, 13, 63, 64, 65}) {
        for (int count = 1; x1 + count <= kWidth; ++count) {
          std::vector<uint8_t> bytes(pitch * kHeight + 64, kGuard);
          const Surface surface{bytes.data(), kWidth, kHeight, pitch};
          RasterFill(surface, WholeSurface(surface), x1, 2, x1 + count - 1, kHeight - 3, kMixed,
                     c.colour, c.background);
          for (size_t i = 0; i < bytes.size(); ++i) {
            const int x = static_cast<int>(i) % pitch, y = static_cast<int>(i) / pitch;
            const bool inside = y >= 2 && y <= kHeight - 3 && x >= x1 && x < x1 + count;
            const uint8_t want = !inside                             ? kGuard
                                 : kMixed[y % 8] & (0x80 >> (x % 8)) ? c.colour
                                                                     : c.background;
            if (bytes[i] == want) continue;
            ADD_FAILURE() << "pitch " << pitch << ", colour " << int{c.colour} << ", " << count
                          << " pixels from " << x1 << ": " << int{bytes[i]} << " at " << x << ","
                          << y << " not " << int{want};
            return;
          }
        }
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Paths, RasterFillRows, testing::ValuesIn(KindsOfPath()), KindName);

// ---- Lines ------------------------------------------------------------------------------

// Draws a line and returns the pixels it set, as "x,y" in row order.
struct DrawnLine {
  std::vector<std::pair<int, int>> pixels;
  bool guardsIntact = true;
};

DrawnLine Draw(int x1, int y1, int x2, int y2, ClipRect clip = {0, 0, 23, 15}) {
  Canvas canvas;
  RasterLine(canvas.surface(), clip, x1, y1, x2, y2, 4);
  DrawnLine line;
  for (int y = 0; y < Canvas::kHeight; ++y) {
    for (int x = 0; x < Canvas::kWidth; ++x) {
      if (canvas.At(x, y) == 4) line.pixels.push_back({x, y});
    }
  }
  line.guardsIntact =
      canvas.Holds([&](int x, int y) { return canvas.At(x, y) == 4 ? uint8_t{4} : kBlank; });
  return line;
}

using Pixels = std::vector<std::pair<int, int>>;

TEST(RasterLine, StraightAndDiagonalLinesIncludeBothEndPoints) {
  struct Case {
    int x1, y1, x2, y2;
    Pixels pixels;
  } const kCases[] = {
      {2, 3, 6, 3, {{2, 3}, {3, 3}, {4, 3}, {5, 3}, {6, 3}}},  // horizontal
      {6, 3, 2, 3, {{2, 3}, {3, 3}, {4, 3}, {5, 3}, {6, 3}}},  // the same, drawn back
      {5, 1, 5, 4, {{5, 1}, {5, 2}, {5, 3}, {5, 4}}},          // vertical
      {5, 4, 5, 1, {{5, 1}, {5, 2}, {5, 3}, {5, 4}}},          // the same, upwards
      {1, 1, 4, 4, {{1, 1}, {2, 2}, {3, 3}, {4, 4}}},          // falling diagonal
      {4, 4, 1, 1, {{1, 1}, {2, 2}, {3, 3}, {4, 4}}},          // the same, drawn back
      {1, 4, 4, 1, {{4, 1}, {3, 2}, {2, 3}, {1, 4}}},          // rising diagonal
      {7, 7, 7, 7, {{7, 7}}},                                  // a single point
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << " - " << c.x2 << "," << c.y2);
    const DrawnLine line = Draw(c.x1, c.y1, c.x2, c.y2);
    EXPECT_EQ(line.pixels, c.pixels);
    EXPECT_TRUE(line.guardsIntact);
  }
}

TEST(RasterLine, SteepAndShallowLinesAreConnectedFromEndToEnd) {
  // One pixel for every step along the longer axis, each next to the one before, both end
  // points among them.
  const int kEnds[][4] = {{0, 0, 23, 5}, {23, 5, 0, 0},   {2, 15, 9, 0},
                          {9, 0, 2, 15}, {0, 15, 23, 14}, {20, 1, 3, 12}};
  for (const auto& e : kEnds) {
    SCOPED_TRACE(testing::Message() << e[0] << "," << e[1] << " - " << e[2] << "," << e[3]);
    const DrawnLine line = Draw(e[0], e[1], e[2], e[3]);
    const int dx = std::abs(e[2] - e[0]), dy = std::abs(e[3] - e[1]);
    ASSERT_EQ(static_cast<int>(line.pixels.size()), std::max(dx, dy) + 1);
    const bool steep = dy > dx;
    std::vector<int> minor(std::max(dx, dy) + 1, INT_MIN);
    for (const auto& [x, y] : line.pixels) {
      const int major = steep ? y - std::min(e[1], e[3]) : x - std::min(e[0], e[2]);
      ASSERT_GE(major, 0);
      ASSERT_LT(major, static_cast<int>(minor.size()));
      EXPECT_EQ(minor[major], INT_MIN) << "two pixels in one step";
      minor[major] = steep ? x : y;
    }
    for (size_t i = 1; i < minor.size(); ++i) EXPECT_LE(std::abs(minor[i] - minor[i - 1]), 1);
    EXPECT_NE(std::find(line.pixels.begin(), line.pixels.end(), std::pair{e[0], e[1]}),
              line.pixels.end());
    EXPECT_NE(std::find(line.pixels.begin(), line.pixels.end(), std::pair{e[2], e[3]}),
              line.pixels.end());
    EXPECT_TRUE(line.guardsIntact);
  }
}

TEST(RasterLine, LinesAreCutAtTheEdges) {
  Pixels row3, column0, diagonal, clippedDiagonal;
  for (int x = 0; x < 24; ++x) row3.push_back({x, 3});
  for (int y = 0; y < 16; ++y) column0.push_back({0, y});
  for (int i = 0; i < 16; ++i) diagonal.push_back({i, i});
  for (int i = 4; i <= 10; ++i) clippedDiagonal.push_back({i, i});
  struct Case {
    int x1, y1, x2, y2;
    ClipRect clip;
    Pixels pixels;
  } const kCases[] = {
      {-5, 3, 40, 3, {0, 0, 23, 15}, row3},
      {0, -100, 0, 100, {0, 0, 23, 15}, column0},
      {-3, -3, 30, 30, {0, 0, 23, 15}, diagonal},
      {-32768, -32768, 32767, 32767, {0, 0, 23, 15}, diagonal},
      {-32768, 3, 32767, 3, {-99, -99, 999, 999}, row3},
      {0, 0, 23, 23, {4, 2, 10, 10}, clippedDiagonal},
      {-9, 7, 30, 7, {6, 7, 8, 7}, {{6, 7}, {7, 7}, {8, 7}}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << " - " << c.x2 << "," << c.y2);
    const DrawnLine line = Draw(c.x1, c.y1, c.x2, c.y2, c.clip);
    EXPECT_EQ(line.pixels, c.pixels);
    EXPECT_TRUE(line.guardsIntact);
  }
}

TEST(RasterLine, LinesEntirelyOutsideDrawNothing) {
  const int kEnds[][4] = {
      {-32768, -32768, -32768, 32767},
      {32767, -32768, 32767, 32767},  // left and right
      {-32768, -32768, 32767, -32768},
      {-32768, 32767, 32767, 32767},  // above and below
      {-32768, 100, -100, 32767},
      {24, -1, 32767, 32767},  // slanted, missing it
      {-1, 16, -20, 40},
      {24, 0, 24, 15},  // just outside
      {0, -1, 23, -1},
      {-32768, 32767, 32767, -32768},  // misses the corner
  };
  for (const auto& e : kEnds) {
    SCOPED_TRACE(testing::Message() << e[0] << "," << e[1] << " - " << e[2] << "," << e[3]);
    const DrawnLine line = Draw(e[0], e[1], e[2], e[3]);
    EXPECT_EQ(line.pixels, Pixels{});
    EXPECT_TRUE(line.guardsIntact);
  }
}

TEST(RasterPixel, OnlyInsideTheClipAndTheSurface) {
  Canvas canvas;
  const ClipRect clip = {2, 2, 30, 30};
  for (const auto& [x, y] : Pixels{{2, 2}, {23, 15}, {1, 5}, {5, 1}, {24, 3}, {3, 16}, {-1, -1}}) {
    RasterPixel(canvas.surface(), clip, x, y, 3);
  }
  EXPECT_TRUE(canvas.Holds([](int x, int y) {
    return (x == 2 && y == 2) || (x == 23 && y == 15) ? uint8_t{3} : kBlank;
  }));
}

}  // namespace
