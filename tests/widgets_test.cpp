// Tests of the screen widgets: the panels' bevel rings pixel by pixel, where their captions
// land, shadowed text, and the drawing state each widget leaves behind.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "platform/font8x8.h"
#include "platform/graph.h"
#include "tests/testkit/pictures.h"
#include "tests/testkit/playkit.h"
#include "tests/testkit/screens.h"
#include "widgets/panels.h"

namespace {

// ---- Drawing on the headless screen -------------------------------------------------------

// The screen after Draw ran with graphics on over a blue screen (so that a stray pixel shows).
PalettePng Drawn(std::function<void()> draw) {
  return ScreenAfter([draw = std::move(draw)] {
    SetFillStyle(SolidFill, 1);
    Bar(0, 0, 639, 479);
    draw();
  });
}

// ---- Boxes and pictures ---------------------------------------------------------------------

// A panel's corners as the widgets take them.
struct Box {
  int16_t x1, y1, x2, y2;
};

// How many pixels A and B differ in.
int Differences(const PalettePng& a, const PalettePng& b) {
  int count = 0;
  for (size_t i = 0; i < a.pixels.size(); ++i) count += a.pixels[i] != b.pixels[i];
  return count;
}

// ---- Bevels -------------------------------------------------------------------------------

struct BevelCase {
  const char* name;
  bool raised;
  Box box;
  uint8_t border;
};

void PrintTo(const BevelCase& c, std::ostream* os) {
  *os << c.name;
}

class BevelTest : public testing::TestWithParam<BevelCase> {};

TEST_P(BevelTest, RingsArePixelExact) {
  const BevelCase& c = GetParam();
  const PalettePng actual = Drawn([&c] {
    if (c.raised) {
      RaisedPanel(c.box.x1, c.box.y1, c.box.x2, c.box.y2, "", 1, c.border);
    } else {
      SunkenPanel(c.box.x1, c.box.y1, c.box.x2, c.box.y2, "", c.border);
    }
  });
  PalettePng expected = FilledScreen(1);
  PaintPanel(expected, c.box.x1, c.box.y1, c.box.x2, c.box.y2, c.raised ? 15 : 8, c.raised ? 8 : 15,
             c.border);
  EXPECT_TRUE(SameScreen(std::string("bevel_") + c.name, actual, expected));
}

INSTANTIATE_TEST_SUITE_P(
    Panels, BevelTest,
    testing::Values(BevelCase{"raised_box_1", true, {20, 70, 410, 130}, 1},
                    BevelCase{"raised_box_0", true, {20, 70, 410, 130}, 0},
                    BevelCase{"raised_small_3", true, {100, 200, 140, 230}, 3},
                    BevelCase{"sunken_field_0", false, {25, 75, 405, 100}, 0},
                    BevelCase{"sunken_label_1", false, {80, 108, 230, 123}, 1}),
    [](const testing::TestParamInfo<BevelCase>& info) { return std::string(info.param.name); });

// The entry box's outer panel, corner by corner: the top-right corner of each ring is white,
// the other three dark grey, and the edges run as far as the corners say.
TEST(BevelCorners, EntryBoxFrameCornersAndEdgeEnds) {
  const PalettePng shot = Drawn([] { RaisedPanel(20, 70, 410, 130, "", 1, 1); });
  struct Pixel {
    int x, y;
    uint8_t colour;
  };
  const Pixel kPixels[] = {// outer ring: corners
                           {20, 70, 8},
                           {410, 70, 15},
                           {410, 130, 8},
                           {20, 130, 8},
                           // outer ring: where its white top and right edges end
                           {21, 70, 15},
                           {410, 129, 15},
                           {409, 130, 8},
                           {20, 129, 8},
                           // inner ring: corners
                           {21, 71, 8},
                           {409, 71, 15},
                           {409, 129, 8},
                           {21, 129, 8},
                           // inner ring: edge ends
                           {22, 71, 15},
                           {409, 128, 15},
                           {408, 129, 8},
                           {21, 128, 8},
                           // inside and outside
                           {22, 72, 7},
                           {408, 128, 7},
                           {19, 70, 1},
                           {411, 130, 1},
                           {20, 69, 1},
                           {20, 131, 1}};
  for (const Pixel& p : kPixels) {
    EXPECT_EQ(At(shot, p.x, p.y), p.colour) << "at (" << p.x << "," << p.y << ")";
  }
}

// ---- Captions -----------------------------------------------------------------------------

struct CaptionCase {
  const char* name;
  bool raised;
  Box box;
  const char* caption;
  int16_t textX, textY;  // where the first of the two passes starts, worked out by hand
};

void PrintTo(const CaptionCase& c, std::ostream* os) {
  *os << c.name;
}

class CaptionTest : public testing::TestWithParam<CaptionCase> {};

// The caption is the text in the small font at size 6, drawn twice one pixel apart from the
// anchor: the panel's midpoint less five pixels a character, rounded half away from zero.
TEST_P(CaptionTest, InkIsTheCaptionDrawnTwiceAtTheAnchor) {
  const CaptionCase& c = GetParam();
  const uint8_t colour = c.raised ? 4 : 0;
  auto panel = [&c, colour](const PString& caption) {
    if (c.raised) {
      RaisedPanel(c.box.x1, c.box.y1, c.box.x2, c.box.y2, caption, colour, 1);
    } else {
      SunkenPanel(c.box.x1, c.box.y1, c.box.x2, c.box.y2, caption, 1);
    }
  };
  const PalettePng actual = Drawn([&] { panel(c.caption); });
  const PalettePng bare = Drawn([&] { panel(""); });
  const PalettePng expected = Drawn([&] {
    panel("");
    SetColor(colour);
    SetTextStyle(SmallFont, HorizDir, 6);
    OutTextXY(c.textX, c.textY, c.caption);
    OutTextXY(c.textX + 1, c.textY, c.caption);
  });
  ASSERT_GT(Differences(bare, expected), 0) << "the caption draws nothing";
  EXPECT_TRUE(SameScreen(std::string("caption_") + c.name, actual, expected));
}

INSTANTIATE_TEST_SUITE_P(
    Panels, CaptionTest,
    testing::Values(
        // TX = 20 + 195 - 10 = 205, TY = 70 + 30 - 5 = 95; drawn at TX + 1, TY - 5
        CaptionCase{"raised_two", true, {20, 70, 410, 130}, "OK", 206, 90},
        // TX = 100 + 100.5 - 15 = 185.5 -> 186, TY = 200 + 25.5 - 5 = 220.5 -> 221
        CaptionCase{"raised_halves_up", true, {100, 200, 301, 251}, "ABC", 187, 216},
        // TX = -30 + 45.5 - 20 = -4.5 -> -5 (away from zero), TY = 300 + 20 - 5 = 315
        CaptionCase{"raised_half_below_zero", true, {-30, 300, 61, 340}, "WIDE", -4, 310},
        // the entry field: TX = 215 - 5n, TY = 75 + 12.5 - 4 = 83.5 -> 84; drawn at TX, TY - 5
        CaptionCase{"sunken_one", false, {25, 75, 405, 100}, "X", 210, 79},
        CaptionCase{"sunken_five", false, {25, 75, 405, 100}, "HELLO", 190, 79}),
    [](const testing::TestParamInfo<CaptionCase>& info) { return std::string(info.param.name); });

// ---- Shadowed text ------------------------------------------------------------------------

TEST(ShadowText, FirstColourAtThePointThenSecondOneDownRight) {
  auto label = [] {
    SetFillStyle(SolidFill, 3);
    Bar(81, 109, 229, 122);
  };
  const PalettePng actual = Drawn([&] {
    label();
    ShadowTextXY(85, 107, "TYP FILENAME .......", 0, 14, 2, 5);
  });
  const PalettePng expected = Drawn([&] {
    label();
    SetTextStyle(SmallFont, HorizDir, 5);
    SetColor(0);
    OutTextXY(85, 107, "TYP FILENAME .......");
    SetColor(14);
    OutTextXY(86, 108, "TYP FILENAME .......");
  });
  EXPECT_TRUE(SameScreen("shadow_label", actual, expected));
  int first = 0, second = 0;
  for (const uint8_t p : actual.pixels) {
    first += p == 0;
    second += p == 14;
  }
  EXPECT_GT(first, 0);
  EXPECT_GT(second, first / 4) << "the second pass must cover most of the first";
}

// ---- The drawing state each widget leaves ----------------------------------------------------

struct StateCase {
  const char* name;
  void (*widget)();
  void (*stateLeft)();  // the same state set explicitly
};

void PrintTo(const StateCase& c, std::ostream* os) {
  *os << c.name;
}

// A state unlike anything the widgets set, so that whatever they leave shows.
void OddState() {
  SetColor(12);
  SetFillStyle(WideDotFill, 9);
  SetTextStyle(DefaultFont, HorizDir, 3);
}

// A line, a bar and a text: they show colour, fill and text style.
void Probe() {
  Line(300, 300, 400, 300);
  Bar(300, 310, 340, 330);
  OutTextXY(300, 350, "Ag");
}

class StateTest : public testing::TestWithParam<StateCase> {};

TEST_P(StateTest, ColourFillAndTextStyleLeftBehind) {
  const StateCase& c = GetParam();
  const PalettePng actual = Drawn([&c] {
    OddState();
    c.widget();
    Probe();
  });
  const PalettePng expected = Drawn([&c] {
    OddState();
    c.widget();
    c.stateLeft();
    Probe();
  });
  EXPECT_TRUE(SameScreen(std::string("state_") + c.name, actual, expected));
}

INSTANTIATE_TEST_SUITE_P(
    Widgets, StateTest,
    testing::Values(StateCase{"raised", [] { RaisedPanel(100, 100, 200, 150, "", 5, 1); },
                              [] {
                                SetColor(5);
                                SetFillStyle(SolidFill, 7);
                                SetTextStyle(SmallFont, HorizDir, 6);
                              }},
                    StateCase{"sunken", [] { SunkenPanel(100, 100, 200, 150, "", 1); },
                              [] {
                                SetColor(0);
                                SetFillStyle(SolidFill, 7);
                                SetTextStyle(DefaultFont, HorizDir, 0);
                              }},
                    StateCase{"shadow", [] { ShadowTextXY(100, 100, "Hi", 2, 13, 2, 5); },
                              [] {
                                SetColor(13);
                                SetTextStyle(DefaultFont, HorizDir, 0);
                              }}),
    [](const testing::TestParamInfo<StateCase>& info) { return std::string(info.param.name); });

// After the sunken panel and the shadowed text, text comes out in the 8 x 8 font at one pixel
// a dot, exactly as the built-in font draws it.
TEST(StateLeft, TextAfterwardsIsThe8x8Font) {
  const std::pair<const char*, void (*)()> kWidgets[] = {
      {"sunken", [] { SunkenPanel(10, 10, 60, 40, "ZZ", 0); }},
      {"shadow", [] { ShadowTextXY(10, 10, "ZZ", 0, 11, 2, 6); }}};
  for (const auto& [name, drawWidget] : kWidgets) {
    // A structured binding cannot be captured before C++20's later compilers.
    void (*const widget)() = drawWidget;
    const PalettePng shot = Drawn([widget] {
      SetTextStyle(SmallFont, HorizDir, 8);
      widget();
      SetColor(14);
      OutTextXY(200, 200, "Ag");
    });
    PalettePng expected = shot;
    for (int y = 190; y < 220; ++y) {
      for (int x = 190; x < 230; ++x) Paint(expected, x, y, 1);
    }
    for (int i = 0; i < 2; ++i) {
      const unsigned char* rows = kFont8x8[static_cast<unsigned char>("Ag"[i])];
      for (int r = 0; r < 8; ++r) {
        for (int col = 0; col < 8; ++col) {
          if (rows[r] & (0x80 >> col)) Paint(expected, 200 + 8 * i + col, 200 + r, 14);
        }
      }
    }
    EXPECT_TRUE(SameScreen(std::string("font8x8_after_") + name, shot, expected));
  }
}

}  // namespace
