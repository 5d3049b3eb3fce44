// Tests of the graphics kernel, each drawing program run on the headless host: InitGraph and
// its files, the drawing state, bars and patterns, lines and rectangles, saved images, text in
// the 8x8 and the small stroked font, and the stop when graphics were never started.
#include "platform/graph.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/kit/script/scriptedhost.h"
#include "platform/bios.h"
#include "platform/dos.h"
#include "platform/font8x8.h"
#include "tests/testkit/files.h"
#include "tests/testkit/pictures.h"
#include "tests/testkit/playkit.h"
#include "tests/testkit/screens.h"

namespace {

namespace fs = std::filesystem;

// The tests take the real EGAVGA.BGI and LITT.CHR from this directory, either to run with or to
// read and damage in memory. The damaged copies go to scratch directories, so the files here are
// only read.
const fs::path kBuildDir = ENTRYBOX_BUILD_DIR;

// ---- Expected pictures ------------------------------------------------------------------

// Text in the 8x8 font as the font table says it looks, every font pixel a Size x Size block.
void PaintText8x8(PalettePng& screen, int x, int y, std::string_view text, int size,
                  uint8_t colour) {
  // Each character moves x on by 8 * size, so "Ag" at x 100 and size 2 has its g at 116. Nothing
  // is cut to the screen here, though callers also pass text that runs past its edge.
  for (const char c : text) {
    for (int row = 0; row < 8; ++row) {
      for (int column = 0; column < 8; ++column) {
        // The high bit of a row byte is the leftmost pixel. The cast matters for characters such
        // as \xDB, which would index before the table wherever char is signed.
        if (!(kFont8x8[static_cast<unsigned char>(c)][row] & (0x80 >> column))) continue;
        PaintRect(screen, x + column * size, y + row * size, x + column * size + size - 1,
                  y + row * size + size - 1, colour);
      }
    }
    x += 8 * size;
  }
}

struct Box {
  // The box starts inside out, its low corner beyond any screen coordinate and its high corner
  // below 0, so the first pixel found sets all four sides through min and max. A box that met no
  // pixel keeps x2 at -1, which is what Empty tests.
  int x1 = 1 << 20, y1 = 1 << 20, x2 = -1, y2 = -1;
  bool Empty() const { return x2 < 0; }
};

// The smallest rectangle around every pixel of Colour (any non-zero colour for -1).
Box InkBox(const PalettePng& screen, int colour = -1) {
  Box box;
  for (int y = 0; y < screen.height; ++y) {
    for (int x = 0; x < screen.width; ++x) {
      const uint8_t v = At(screen, x, y);
      // This skips the pixels that do not count: black ones when no colour was asked for,
      // otherwise those of any other colour. Asking for colour 0 therefore finds black pixels,
      // while -1 never does.
      if (colour < 0 ? v == 0 : v != colour) continue;
      box.x1 = std::min(box.x1, x);
      box.y1 = std::min(box.y1, y);
      box.x2 = std::max(box.x2, x);
      box.y2 = std::max(box.y2, y);
    }
  }
  return box;
}

// ---- Start and end ----------------------------------------------------------------------

TEST(GraphStart, DetectFindsTheVgaAndTheDefaultsAreWhiteSolidAnd8x8) {
  int16_t driver{};
  int16_t mode{};
  int16_t graphResult{};
  const PlayResult result = Play([&] {
    // InitGraph takes driver and mode by reference and writes back what it chose, so Detect and 0
    // must have turned into VGA and VGAHi by the time they are checked below.
    driver = Detect;
    mode = 0;
    InitGraph(driver, mode, ENTRYBOX_BUILD_DIR);
    graphResult = GraphResult();
    Line(0, 0, 9, 0);
    Bar(0, 2, 9, 4);
    OutTextXY(20, 8, "Ag");
  });
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(driver, VGA);
  EXPECT_EQ(mode, VGAHi);
  EXPECT_EQ(graphResult, grOk);
  EXPECT_EQ(result.finalScreen.width, 640);
  EXPECT_EQ(result.finalScreen.height, 480);
  PalettePng expected = FilledScreen(0);
  PaintRect(expected, 0, 0, 9, 0, 15);
  PaintRect(expected, 0, 2, 9, 4, 15);
  PaintText8x8(expected, 20, 8, "Ag", 1, 15);
  EXPECT_TRUE(SameScreen("graph_defaults", result.finalScreen, expected));
}

struct BadDriverCase {
  const char* name;
  std::vector<uint8_t> (*file)();  // the EGAVGA.BGI to use, or nullptr for none
  int16_t mode;
  // The code expected twice over: InitGraph leaves it in the driver variable, and the first
  // GraphResult after it returns the same.
  int16_t result;
};

TEST(GraphStart, InitGraphFailsOnAMissingOrBrokenDriverAndDrawsNothing) {
  std::string directory{};
  int16_t mode{};
  int16_t driver{};
  int16_t graphResult{};
  int16_t maxX{};
  static const BadDriverCase kCases[] = {
      {"missing", nullptr, VGAHi, grFileNotFound},
      {"empty", [] { return std::vector<uint8_t>{}; }, VGAHi, grInvalidDriver},
      {"truncated",
       [] {
         auto bytes = ReadBytes(kBuildDir / "EGAVGA.BGI");
         bytes.resize(bytes.size() - 1);
         return bytes;
       },
       VGAHi, grInvalidDriver},
      {"bad magic",
       [] {
         auto bytes = ReadBytes(kBuildDir / "EGAVGA.BGI");
         bytes[0] ^= 0x20;
         return bytes;
       },
       VGAHi, grInvalidDriver},
      {"text", [] { return std::vector<uint8_t>{'h', 'e', 'l', 'l', 'o', '\n'}; }, VGAHi,
       grInvalidDriver},
      {"for another driver",
       [] {
         auto bytes = ReadBytes(kBuildDir / "EGAVGA.BGI");
         bytes[12] = 3;  // the driver number: an EGA's
         return bytes;
       },
       VGAHi, grInvalidDriver},
      {"no such mode", [] { return ReadBytes(kBuildDir / "EGAVGA.BGI"); }, 5, grInvalidMode},
  };
  for (const BadDriverCase& c : kCases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir("graph-driver");
    // Each case has a scratch directory of its own, so with no file function the directory simply
    // holds no driver and nothing is left over from the case before.
    if (c.file) WriteBytes(dir.Path() / "EGAVGA.BGI", c.file());
    directory = dir.Path().string();
    mode = c.mode;
    const PlayResult result = Play([&] {
      // Set inside the loop because a failing InitGraph overwrites driver with its error code,
      // which would otherwise be the driver number asked for in the next case.
      driver = VGA;
      InitGraph(driver, mode, PString(directory));
      graphResult = GraphResult();
      maxX = GraphResult();  // reported once only
    });
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(driver, c.result);
    EXPECT_EQ(graphResult, c.result);
    EXPECT_EQ(maxX, grOk);
    // A start that works puts "graphics on" in the trace, so a lone "exit 0" shows that the mode
    // was not switched before the driver file was refused.
    EXPECT_EQ(Events(result), std::vector<std::string>{"exit 0"});
    EXPECT_TRUE(SameScreen("graph_bad_driver", result.finalScreen, FilledScreen(0)));
  }
}

TEST(GraphStart, InitGraphNeedsHeapForTheDriver) {
  int16_t driver{};
  int16_t mode{};
  // The driver needs its file size plus 4096 bytes, rounded up to a multiple of 8: a file of 5001
  // bytes would give 9097, rounded to 9104. The cases below try that heap exactly and one 8-byte
  // step less, so a change in what InitGraph allocates shows up at the boundary.
  const size_t needed = (fs::file_size(kBuildDir / "EGAVGA.BGI") + 4096 + 7) / 8 * 8;
  const struct {
    size_t heap;
    int16_t driver;
  } kCases[] = {{1000, grNoLoadMem}, {needed - 8, grNoLoadMem}, {needed, VGA}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.heap);
    const PlayResult result = Play(
        [&] {
          driver = VGA;
          mode = VGAHi;
          InitGraph(driver, mode, ENTRYBOX_BUILD_DIR);
        },
        c.heap);
    EXPECT_EQ(driver, c.driver);
    const bool on = !Events(result).empty() && Events(result).front() == "graphics on";
    EXPECT_EQ(on, c.driver == VGA);
  }
}

TEST(GraphStart, CloseGraphGoesBackToTextAndGivesTheHeapBack) {
  size_t heapBefore{};
  size_t heapAfter{};
  uint8_t modeByte{};
  PalettePng restarted{};
  const PlayResult result = Play([&] {
    heapBefore = HeapFree();
    StartGraphics();
    // Choosing the small font before closing means that CloseGraph has the font's memory to give
    // back as well as the driver's; the heap comparison below covers both.
    SetTextStyle(SmallFont, HorizDir, 4);
    Bar(0, 0, 10, 10);
    CloseGraph();
    heapAfter = HeapFree();
    // The byte at 0040:0049 is the BIOS's record of the current video mode, and 3 is the 80 x 25
    // colour text mode.
    modeByte = Mem(0x40, 0x49);
    StartGraphics();  // and graphics can start again
    Bar(0, 0, 3, 3);
    // Taken while the second graphics session is still running. The expected picture has only the
    // 4 x 4 bar, so the larger bar from before CloseGraph must not have survived the restart.
    restarted = TakeScreenShot();
  });
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(Events(result),
            (std::vector<std::string>{"graphics on", "graphics off", "graphics on", "exit 0"}));
  EXPECT_EQ(heapAfter, heapBefore);
  EXPECT_EQ(modeByte, 3);
  PalettePng expected = FilledScreen(0);
  PaintRect(expected, 0, 0, 3, 3, 15);
  EXPECT_TRUE(SameScreen("graph_restart", restarted, expected));
}

// Every graphics call but CloseGraph and GraphResult needs graphics started.
struct UnstartedCall {
  const char* name;
  void (*call)();
};

// Room enough for the 4 x 4 image the calls below name: one group of eight pixels times 4 planes
// times 4 rows, plus 6, is 22 bytes.
uint8_t gImage[64];

const UnstartedCall kUnstartedCalls[] = {
    {"SetColor", [] { SetColor(1); }},
    {"SetFillStyle", [] { SetFillStyle(SolidFill, 1); }},
    {"SetTextStyle", [] { SetTextStyle(DefaultFont, HorizDir, 1); }},
    {"Bar", [] { Bar(0, 0, 5, 5); }},
    {"Line", [] { Line(0, 0, 5, 5); }},
    {"Rectangle", [] { Rectangle(0, 0, 5, 5); }},
    {"OutTextXY", [] { OutTextXY(0, 0, "x"); }},
    {"ImageSize", [] { ImageSize(0, 0, 3, 3); }},
    {"GetImage", [] { GetImage(0, 0, 3, 3, gImage); }},
    {"PutImage", [] { PutImage(0, 0, gImage, CopyPut); }},
};

const struct {
  const char* name;
  // Runs inside the played program just before the call under test, to bring graphics to the state
  // named.
  void (*before)();
} kUnstartedStates[] = {
    {"before InitGraph", [] {}},
    {"after a failed InitGraph",
     [] {
       int16_t driver = VGA, mode = VGAHi;
       InitGraph(driver, mode, "/nonexistent/entrybox");
     }},
    {"after CloseGraph",
     [] {
       StartGraphics();
       CloseGraph();
     }},
};

TEST(GraphStart, CallsWithoutGraphicsStopTheProgramWithExitCode1) {
  int state{};
  int call{};
  bool carriedOn{};
  // Each of the 3 states is paired with each of the 10 calls in a program of its own, since the
  // call is expected to end the program and nothing could follow it in the same run.
  for (state = 0; state < static_cast<int>(std::size(kUnstartedStates)); ++state) {
    for (call = 0; call < static_cast<int>(std::size(kUnstartedCalls)); ++call) {
      SCOPED_TRACE(testing::Message()
                   << kUnstartedCalls[call].name << " " << kUnstartedStates[state].name);
      carriedOn = false;
      testing::internal::CaptureStdout();
      const PlayResult result = Play([&] {
        kUnstartedStates[state].before();
        kUnstartedCalls[call].call();
        // Reached only if the call returns. If it stays false, the program was stopped inside the
        // call itself and not at some later point.
        carriedOn = true;
      });
      EXPECT_EQ(testing::internal::GetCapturedStdout(),
                "BGI Error: Graphics not initialized (use InitGraph)\n");
      EXPECT_EQ(result.exitCode, 1);
      EXPECT_FALSE(carriedOn);
      // An assertion and not an expectation, because back() on an empty trace is undefined.
      ASSERT_FALSE(result.trace.empty());
      EXPECT_EQ(result.trace.back().what, "exit 1");
    }
  }
}

// ---- Bars and lines ---------------------------------------------------------------------

TEST(GraphDraw, BarUsesTheFillStyleNotTheDrawingColour) {
  const PlayResult result = Play(+[] {
    StartGraphics();
    SetColor(4);
    Bar(10, 10, 20, 20);
    SetFillStyle(SolidFill, 2);
    SetColor(9);
    Bar(40, 30, 30, 20);  // corners either way round
    SetFillStyle(EmptyFill, 14);
    Bar(15, 15, 16, 16);  // the empty pattern is all background
  });
  PalettePng expected = FilledScreen(0);
  PaintRect(expected, 10, 10, 20, 20, 15);
  PaintRect(expected, 30, 20, 40, 30, 2);
  // These four pixels lie inside the white bar, so they come out black only if the empty pattern
  // writes its background. A fill that skipped the unset pixels would leave them white.
  PaintRect(expected, 15, 15, 16, 16, 0);
  EXPECT_TRUE(SameScreen("graph_bar_colours", result.finalScreen, expected));
}

TEST(GraphDraw, WideDotsAreSparseFillColourDotsOnBlackAlignedToTheScreen) {
  const PlayResult result = Play(+[] {
    StartGraphics();
    SetFillStyle(SolidFill, 9);
    Bar(0, 0, 99, 99);
    SetFillStyle(WideDotFill, 12);
    Bar(13, 21, 92, 84);
  });
  PalettePng expected = FilledScreen(0);
  PaintRect(expected, 0, 0, 99, 99, 9);
  for (int y = 21; y <= 84; ++y) {
    for (int x = 13; x <= 92; ++x) {
      // The pattern is counted from the screen's origin and not from the bar's corner. For the bar
      // at 13,21 the first dots are at y 24 from x 16, then at y 28 from x 20. The pixels between
      // must be black and not the 9 painted beforehand.
      const bool dot = (x % 8 == 0 && y % 8 == 0) || (x % 8 == 4 && y % 8 == 4);
      Paint(expected, x, y, dot ? 12 : 0);
    }
  }
  EXPECT_TRUE(SameScreen("graph_wide_dots", result.finalScreen, expected));
}

TEST(GraphDraw, RectangleIsTheFourLinesOfItsOutline) {
  const PlayResult result = Play(+[] {
    StartGraphics();
    SetColor(3);
    Rectangle(100, 50, 20, 10);
    SetColor(6);
    Rectangle(630, 470, 639, 479);  // at the screen's corner
  });
  PalettePng expected = FilledScreen(0);
  // The corners were given as 100,50 and 20,10, so the outline is expected from the lower to the
  // higher coordinate on both axes, with both ends included.
  for (int x = 20; x <= 100; ++x) Paint(expected, x, 10, 3), Paint(expected, x, 50, 3);
  for (int y = 10; y <= 50; ++y) Paint(expected, 20, y, 3), Paint(expected, 100, y, 3);
  for (int i = 0; i < 10; ++i) {
    Paint(expected, 630 + i, 470, 6), Paint(expected, 630 + i, 479, 6);
    Paint(expected, 630, 470 + i, 6), Paint(expected, 639, 470 + i, 6);
  }
  EXPECT_TRUE(SameScreen("graph_rectangle", result.finalScreen, expected));
}

// ---- Images -----------------------------------------------------------------------------

struct Rect {
  int16_t x1, y1, x2, y2;
};

// Groups of eight are counted from the rectangle's own left edge, so x 5 to 12 is one group
// although it straddles a screen byte. Parts off the screen count in full: 630,470 to 650,490 is 3
// groups x 4 x 21 rows + 6 = 258. With 204 full rows the size is 65286; a 205th would make it
// 65606, too much for 16 bits, and the answer is 0.
TEST(GraphImage, ImageSizeIsEightPixelGroupsTimesFourPlanesTimesRowsPlusSix) {
  static const struct {
    Rect rect;
    uint16_t size;
  } kCases[] = {
      {{20, 70, 410, 130}, 11962},  // 49 x 4 x 61 + 6
      {{0, 0, 0, 0}, 10},          {{0, 0, 7, 0}, 10},        {{0, 0, 8, 0}, 14},
      {{5, 5, 12, 6}, 14},         {{-10, -10, -3, -10}, 10}, {{630, 470, 650, 490}, 258},
      {{0, 0, 639, 203}, 65286},   {{0, 0, 639, 204}, 0},  // more than a segment holds
  };
  // The lambda below is turned into a plain function pointer by its leading +, which works only
  // without captures, so its results come out through statics.
  static uint16_t sizes[std::size(kCases)];
  static int16_t results[std::size(kCases)];
  Play(+[] {
    StartGraphics();
    for (size_t i = 0; i < std::size(kCases); ++i) {
      const Rect& r = kCases[i].rect;
      sizes[i] = ImageSize(r.x1, r.y1, r.x2, r.y2);
      results[i] = GraphResult();
    }
  });
  for (size_t i = 0; i < std::size(kCases); ++i) {
    const Rect& r = kCases[i].rect;
    SCOPED_TRACE(testing::Message() << r.x1 << "," << r.y1 << " - " << r.x2 << "," << r.y2);
    EXPECT_EQ(sizes[i], kCases[i].size);
    // A size of 0 is how ImageSize reports failure, and grError must come with it; each other size
    // must leave grOk.
    EXPECT_EQ(results[i], kCases[i].size ? grOk : grError);
  }
}

// One pixel in Colour, as a bar of one pixel (the fill style is left solid in that colour).
void PaintPixel(int16_t x, int16_t y, uint16_t colour) {
  SetFillStyle(SolidFill, colour);
  Bar(x, y, x, y);
}

// Bytes kept after the image in the buffer. GetImage must leave them at kGuardByte, which shows
// that it writes no further than ImageSize said.
constexpr size_t kGuardBytes = 32;
constexpr uint8_t kGuardByte = 0xA5;

TEST(GraphImage, GetImageWritesExactlyImageSizeBytes) {
  Rect rect{};
  uint16_t size{};
  std::vector<uint8_t> buffer{};
  const Rect kRects[] = {{20, 70, 410, 130},   {0, 0, 0, 0},      {3, 3, 10, 3},
                         {600, 440, 639, 479}, {5, 100, 13, 101}, {1, 1, 17, 33}};
  for (const Rect& r : kRects) {
    SCOPED_TRACE(testing::Message() << r.x1 << "," << r.y1 << " - " << r.x2 << "," << r.y2);
    rect = r;
    Play([&] {
      StartGraphics();
      size = ImageSize(rect.x1, rect.y1, rect.x2, rect.y2);
      // The buffer can be made only here, since ImageSize needs graphics started. Filling all of
      // it with the guard value also means the image's own bytes must really be written to pass
      // the checks below.
      buffer.assign(size + kGuardBytes, kGuardByte);
      PaintPixel(rect.x2, rect.y2, 8);  // the last pixel is in the last byte's plane 3
      GetImage(rect.x1, rect.y1, rect.x2, rect.y2, buffer.data());
    });
    const int width = r.x2 - r.x1 + 1, height = r.y2 - r.y1 + 1;
    // This must hold before the buffer is indexed. For 1,1 to 17,33 the width is 17, which makes 3
    // groups, so 3 x 4 x 33 + 6 = 402 bytes.
    ASSERT_EQ(size, (width + 7) / 8 * 4 * height + 6);
    // The image begins with its width and height, each less one, as 16-bit words with the low byte
    // first.
    EXPECT_EQ(buffer[0] | buffer[1] << 8, width - 1);
    EXPECT_EQ(buffer[2] | buffer[3] << 8, height - 1);
    // Colour 8 has only bit 3 set, so the one painted pixel shows in plane 3 alone, at its place
    // within the last group. A width of 8 gives 0x80 >> 7 = 0x01; a width of 9 starts a new group
    // and gives 0x80. The unused low bits must be 0.
    EXPECT_EQ(buffer[size - 1], 0x80 >> ((width - 1) % 8));
    for (size_t i = size; i < buffer.size(); ++i) {
      EXPECT_EQ(buffer[i], kGuardByte) << "byte " << i - size << " after the image";
    }
  }
}

// Every pixel of the screen in a colour of its own pattern, all 16 colours among them.
void PaintTestCard() {
  // Neighbours in a row differ by 7 or 8 and neighbours in a column by 3, modulo 16, so an image
  // put back even one pixel out of place does not match. The fill style is left solid in the last
  // pixel's colour, so callers that go on to draw bars set their own.
  for (int16_t y = 0; y < 480; ++y) {
    for (int16_t x = 0; x < 640; ++x)
      PaintPixel(x, y, static_cast<uint16_t>((x * 7 + y * 3 + x / 5) % 16));
  }
}

TEST(GraphImage, GetImageThenPutImageRestoresWhatWasScribbledOver) {
  Rect rect{};
  PalettePng before{};
  std::vector<uint8_t> buffer{};
  PalettePng after{};
  const Rect kRects[] = {
      {20, 70, 410, 130},    // the entry box's
      {0, 0, 13, 9},         // top-left corner
      {600, 440, 639, 479},  // bottom-right corner
      {630, -5, 650, 10},    // partly off the screen
      {-7, 470, 5, 485},     // partly off at the other side
  };
  for (const Rect& r : kRects) {
    SCOPED_TRACE(testing::Message() << r.x1 << "," << r.y1 << " - " << r.x2 << "," << r.y2);
    rect = r;
    Play([&] {
      StartGraphics();
      PaintTestCard();
      before = TakeScreenShot();
      buffer.assign(ImageSize(rect.x1, rect.y1, rect.x2, rect.y2), 0);
      GetImage(rect.x1, rect.y1, rect.x2, rect.y2, buffer.data());
      // The hatched bar and the diagonal line cover the same rectangle that was saved, giving
      // PutImage something to undo.
      SetFillStyle(HatchFill, 5);
      Bar(rect.x1, rect.y1, rect.x2, rect.y2);
      Line(rect.x1, rect.y2, rect.x2, rect.y1);
      PutImage(rect.x1, rect.y1, buffer.data(), CopyPut);
      after = TakeScreenShot();
    });
    // The whole screen is compared, so this also fails if the bar, the line or PutImage touched a
    // pixel outside the rectangle. For the rectangles partly off the screen, GetImage and PutImage
    // must agree on where the visible part lies within the image.
    EXPECT_TRUE(SameScreen("graph_image_restore", after, before));
  }
}

// Each drawing operation tells the rows it drew on (which the window compares with what it
// shows, and no others): every row whose pixels changed is among them, and for a bar, a line
// and an image no row it did not touch, in either order of corners and partly off the screen;
// text and a mode's start tell every row.
TEST(GraphDraw, EachOperationTellsTheRowsItDrewOn) {
  struct RowsCase {
    const char* what;
    // A std::function and not a plain pointer, because the image cases capture the buffer that
    // they share.
    std::function<void()> draw;
    ScreenRows told;  // the rows it must tell
  };
  std::vector<uint8_t> image;
  const RowsCase kCases[] = {
      {"a bar", [] { Bar(10, 40, 20, 30); }, {30, 40}},
      {"a bar off the bottom", [] { Bar(600, 470, 700, 500); }, {470, 479}},
      {"a bar off the top", [] { Bar(5, -20, 9, 3); }, {0, 3}},
      {"a line upwards", [] { Line(3, 95, 300, 12); }, {12, 95}},
      {"a level line", [] { Line(30, 95, 38, 95); }, {95, 95}},
      {"a line off the screen", [] { Line(-10, -10, 700, 500); }, {0, 479}},
      {"an image",
       [&] {
         image.assign(ImageSize(0, 0, 40, 9), 0);
         GetImage(0, 0, 40, 9, image.data());
         // Taking the rows here throws away whatever was recorded so far, so that what is told
         // afterwards comes from PutImage alone. The image is ten rows high: put at 200 it ends at
         // 209, and put at 475 it is cut at 479.
         VideoTakeChangedRows();
         PutImage(100, 200, image.data(), CopyPut);
       },
       {200, 209}},
      {"an image partly off the screen",
       [&] {
         image.assign(ImageSize(0, 0, 40, 9), 0);
         GetImage(0, 0, 40, 9, image.data());
         VideoTakeChangedRows();
         PutImage(100, 475, image.data(), CopyPut);
       },
       {475, 479}},
      {"text", [] { OutTextXY(30, 77, PString("A")); }, {0, 479}},
  };
  for (const RowsCase& c : kCases) {
    SCOPED_TRACE(c.what);
    ScreenRows told{}, again{}, started{};
    std::vector<uint8_t> before, after;
    int width = 0;
    Play([&] {
      StartGraphics();
      started = VideoTakeChangedRows();
      PaintTestCard();
      SetFillStyle(HatchFill, 5);
      SetColor(14);
      // Painting the test card touched every row; without this call those rows would still be
      // waiting and would hide what the drawing itself tells.
      VideoTakeChangedRows();
      // The same view is read before and after the drawing, so its pixels must be the live screen.
      // The two copies made from it are what the comparison works on.
      const ScreenView video = VideoScreen();
      width = video.width;
      before.assign(video.pixels, video.pixels + video.pitch * video.height);
      c.draw();
      told = VideoTakeChangedRows();
      again = VideoTakeChangedRows();
      after.assign(video.pixels, video.pixels + video.pitch * video.height);
    });
    EXPECT_EQ(started.top, 0);
    EXPECT_EQ(started.bottom, 479);
    EXPECT_EQ(told.top, c.told.top);
    EXPECT_EQ(told.bottom, c.told.bottom);
    // A range whose top is greater than its bottom is an empty one: the first call took the rows
    // and nothing was drawn in between.
    EXPECT_GT(again.top, again.bottom) << "the rows are told once";
    int first = -1, last = -1;  // the rows whose pixels changed
    for (size_t i = 0; i < before.size(); ++i) {
      if (before[i] == after[i]) continue;
      last = static_cast<int>(i) / width;
      if (first < 0) first = last;
    }
    ASSERT_GE(first, 0) << "it drew nothing";
    // The changed rows need only lie within the told ones. Text tells 0 to 479 although the A at
    // 77 changes at most rows 77 to 84, so equality would be too strict; the exact ranges are
    // checked above.
    EXPECT_GE(first, told.top);
    EXPECT_LE(last, told.bottom);
  }
}

TEST(GraphImage, PutImageRefusesEveryModeButCopy) {
  static const uint16_t kModes[] = {CopyPut, 1, 2, 3, 4, 5, 0xFFFF};
  static int16_t results[std::size(kModes)];
  static PalettePng screens[std::size(kModes)];
  static std::vector<uint8_t> image;
  Play(+[] {
    StartGraphics();
    image.assign(ImageSize(0, 0, 7, 0), 0);
    GetImage(0, 0, 7, 0, image.data());  // eight black pixels
    for (size_t i = 0; i < std::size(kModes); ++i) {
      SetFillStyle(SolidFill, 9);
      // The strip is painted afresh before each mode, so each screenshot depends on one PutImage
      // only: black if it copied the image, colour 9 if it refused.
      Bar(0, 0, 7, 0);
      PutImage(0, 0, image.data(), kModes[i]);
      // Read once in each round, since reading the result also resets it; a refusal must not be
      // carried into the next mode.
      results[i] = GraphResult();
      screens[i] = TakeScreenShot();
    }
  });
  for (size_t i = 0; i < std::size(kModes); ++i) {
    SCOPED_TRACE(kModes[i]);
    PalettePng expected = FilledScreen(0);
    if (kModes[i] != CopyPut) PaintRect(expected, 0, 0, 7, 0, 9);  // left as it was
    EXPECT_EQ(results[i], kModes[i] == CopyPut ? grOk : grError);
    EXPECT_TRUE(SameScreen("graph_image_modes", screens[i], expected));
  }
}

TEST(GraphImage, PutImagePartlyOffTheScreenDrawsThePartOnIt) {
  PalettePng before{};
  std::vector<uint8_t> buffer{};
  PalettePng after{};
  Play([&] {
    StartGraphics();
    PaintTestCard();
    before = TakeScreenShot();
    buffer.assign(ImageSize(0, 0, 31, 31), 0);
    GetImage(0, 0, 31, 31, buffer.data());
    // Image pixel x,y lands at x - 10, y - 12, which leaves 22 columns and 20 rows on the screen.
    // The put at 620,470 keeps the first 20 columns and 10 rows.
    PutImage(-10, -12, buffer.data(), CopyPut);
    PutImage(620, 470, buffer.data(), CopyPut);
    after = TakeScreenShot();
  });
  PalettePng expected = before;
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      if (x >= 10 && y >= 12) Paint(expected, x - 10, y - 12, At(before, x, y));
    }
  }
  // The first put changed the source's corner before the second one, but the image was saved.
  for (int y = 0; y < 10; ++y) {
    for (int x = 0; x < 20; ++x) Paint(expected, 620 + x, 470 + y, At(before, x, y));
  }
  EXPECT_TRUE(SameScreen("graph_image_offscreen", after, expected));
}

// ---- Text -------------------------------------------------------------------------------

TEST(GraphText, EmptyTextDrawsNothing) {
  const PlayResult result = Play(+[] {
    StartGraphics();
    // Empty text is tried in the 8x8 font at its default size, the same font enlarged, and the
    // stroked font.
    OutTextXY(10, 10, "");
    SetTextStyle(DefaultFont, HorizDir, 3);
    OutTextXY(10, 10, "");
    SetTextStyle(SmallFont, HorizDir, 5);
    OutTextXY(10, 10, "");
  });
  EXPECT_TRUE(SameScreen("graph_empty_text", result.finalScreen, FilledScreen(0)));
}

TEST(GraphText, BitmapTextAtSizes1And2IsTheFontInPixelBlocks) {
  const PlayResult result = Play(+[] {
    StartGraphics();
    SetColor(10);
    OutTextXY(3, 5, "Hi!\xDB");
    SetTextStyle(DefaultFont, HorizDir, 2);
    OutTextXY(100, 50, "Ag\xDB");
    SetColor(7);
    OutTextXY(630, 470, "W");  // mostly off the screen
  });
  PalettePng expected = FilledScreen(0);
  PaintText8x8(expected, 3, 5, "Hi!\xDB", 1, 10);
  PaintText8x8(expected, 100, 50, "Ag\xDB", 2, 10);
  PaintText8x8(expected, 630, 470, "W", 2, 7);
  EXPECT_TRUE(SameScreen("graph_bitmap_text", result.finalScreen, expected));
}

struct GlyphInk {
  Box box;
  bool inked = false;
};

TEST(GraphText, SmallFontAtSize6KeepsEveryGlyphInsideItsCell) {
  // Indexed by character code. The entries below 32 are never drawn and stay without ink.
  GlyphInk glyphs[256];
  // Design cells are x 0..4 and y 0..11; at size 6 (5/3) that is x..x+7 and y..y+18.
  Play([&] {
    StartGraphics();
    SetTextStyle(SmallFont, HorizDir, 6);
    // The empty fill turns the Bar in the loop into an eraser, so each screenshot holds one glyph
    // only. The text is drawn in the drawing colour and is not affected.
    SetFillStyle(EmptyFill, 0);
    for (int code = 32; code < 256; ++code) {
      Bar(0, 0, 200, 200);
      OutTextXY(100, 100, PString(static_cast<unsigned char>(code)));
      glyphs[code] = {InkBox(TakeScreenShot()), false};
      glyphs[code].inked = !glyphs[code].box.Empty();
    }
  });
  for (int code = 32; code < 256; ++code) {
    if (!glyphs[code].inked) continue;
    SCOPED_TRACE(code);
    const Box& b = glyphs[code].box;
    EXPECT_GE(b.x1, 100);
    // The design cell's far edges scale to 4 x 5/3 = 6.67 and 11 x 5/3 = 18.33, which come out as
    // 7 and 18 pixels from the text position. Both limits are inclusive, so the cell is 8 x 19
    // pixels.
    EXPECT_LE(b.x2, 107);
    EXPECT_GE(b.y1, 100);
    EXPECT_LE(b.y2, 118);
  }
  // The loop above passes over glyphs without ink and would succeed if nothing were drawn at all,
  // so a few codes that must have ink are checked by name.
  for (const unsigned char c : std::string_view("AWgj.|\xB3")) {
    EXPECT_TRUE(glyphs[c].inked) << "code " << int{c};
  }
  EXPECT_FALSE(glyphs[static_cast<unsigned char>(' ')].inked);
  // The full block fills its whole cell.
  const Box& block = glyphs[0xDB].box;
  EXPECT_EQ((std::vector<int>{block.x1, block.y1, block.x2, block.y2}),
            (std::vector<int>{100, 100, 107, 118}));
}

TEST(GraphText, EntryBoxTitleAtSize5StaysInsideItsPanel) {
  const PlayResult result = Play(+[] {
    StartGraphics();
    SetTextStyle(SmallFont, HorizDir, 5);
    SetColor(8);
    OutTextXY(85, 107, "TYP FILENAME .......");
    SetColor(15);
    OutTextXY(86, 108, "TYP FILENAME .......");
  });
  // The face is drawn second and covers part of the shadow. Being one pixel further right and
  // down, it cannot hide the shadow's leftmost column or topmost row, so only those two sides are
  // compared between the boxes.
  const Box all = InkBox(result.finalScreen), shadow = InkBox(result.finalScreen, 8),
            face = InkBox(result.finalScreen, 15);
  ASSERT_FALSE(shadow.Empty());
  ASSERT_FALSE(face.Empty());
  EXPECT_GE(all.x1, 81);
  EXPECT_GE(all.y1, 109);
  EXPECT_LE(all.x2, 229);
  EXPECT_LE(all.y2, 122);
  // The shadow is the same text one pixel up and left.
  EXPECT_EQ(face.x1, shadow.x1 + 1);
  EXPECT_EQ(face.y1, shadow.y1 + 1);
}

// "Ag" in the small font at size 5 at (10, 10), as drawn with the real font file.
PalettePng StrokedReference() {
  // Drawn by a program of its own in the default white, the colour in which the fallback and
  // second-try pictures are drawn too.
  PalettePng stroked;
  Play([&] {
    StartGraphics();
    SetTextStyle(SmallFont, HorizDir, 5);
    OutTextXY(10, 10, "Ag");
    stroked = TakeScreenShot();
  });
  return stroked;
}

struct FontCase {
  const char* name;
  std::vector<uint8_t> (*file)();  // the LITT.CHR to put beside the driver, or nullptr
  // What GraphResult must return after the first attempt to choose the small font, while the file
  // is still missing or damaged.
  int16_t result;
};

TEST(GraphText, SmallFontMissingOrBrokenFallsBackTo8x8AndIsTriedAgainLater) {
  int16_t firstResult{};
  PalettePng fallback{};
  int16_t secondResult{};
  PalettePng secondTry{};
  const PalettePng stroked = StrokedReference();
  PalettePng plain = FilledScreen(0);
  PaintText8x8(plain, 10, 10, "Ag", 1, 15);
  // If both fonts gave the same picture, the comparisons below could not tell a fallback from a
  // font that had loaded.
  ASSERT_FALSE(SameScreen("graph_font_reference", stroked, plain)) << "the fonts look alike";

  static const FontCase kCases[] = {
      {"missing", nullptr, grFontNotFound},
      {"empty", [] { return std::vector<uint8_t>{}; }, grInvalidFont},
      {"truncated",
       [] {
         auto bytes = ReadBytes(kBuildDir / "LITT.CHR");
         bytes.resize(bytes.size() / 2);
         return bytes;
       },
       grInvalidFont},
      {"bad magic",
       [] {
         auto bytes = ReadBytes(kBuildDir / "LITT.CHR");
         bytes[1] = 'X';
         return bytes;
       },
       grInvalidFont},
      {"one byte too many",
       [] {
         auto bytes = ReadBytes(kBuildDir / "LITT.CHR");
         // Everything up to the added byte is a valid font, so this case passes only if the file's
         // length is checked exactly and not just as a minimum.
         bytes.push_back(0);
         return bytes;
       },
       grInvalidFont},
  };
  for (const FontCase& c : kCases) {
    SCOPED_TRACE(c.name);
    // The scratch directory becomes the current one, which is what lets InitGraph find the driver
    // with an empty path and lets the program below replace LITT.CHR by its bare name.
    ScratchDir dir("graph-font", ScratchDir::kEnter);
    fs::copy_file(kBuildDir / "EGAVGA.BGI", dir.Path() / "EGAVGA.BGI");
    if (c.file) WriteBytes(dir.Path() / "LITT.CHR", c.file());
    const PlayResult result = Play([&] {
      int16_t driver = VGA, mode = VGAHi;
      InitGraph(driver, mode, "");
      // Size 3 is set first so that the fallback can be told from a call that changed nothing: the
      // expected picture is 8x8 text at size 1, not the earlier size and not the 5 asked for.
      SetTextStyle(DefaultFont, HorizDir, 3);
      SetTextStyle(SmallFont, HorizDir, 5);
      firstResult = GraphResult();
      OutTextXY(10, 10, "Ag");
      fallback = TakeScreenShot();
      // (Removed first: mingw-w64's copy_file refuses to overwrite, whatever it is told.)
      fs::remove("LITT.CHR");
      fs::copy_file(kBuildDir / "LITT.CHR", "LITT.CHR");
      SetTextStyle(SmallFont, HorizDir, 5);
      secondResult = GraphResult();
      SetFillStyle(EmptyFill, 0);
      // The fallback text is still on the screen at the same place, so it is all cleared to black
      // before the stroked text is compared.
      Bar(0, 0, 639, 479);
      OutTextXY(10, 10, "Ag");
      secondTry = TakeScreenShot();
    });
    dir.Leave();
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(firstResult, c.result);
    EXPECT_TRUE(SameScreen("graph_font_fallback", fallback, plain));
    EXPECT_EQ(secondResult, grOk);
    EXPECT_TRUE(SameScreen("graph_font_second_try", secondTry, stroked));
  }
}

TEST(GraphText, NoHeapForTheSmallFontFallsBackTo8x8) {
  int16_t firstResult{};
  // The same sum as in InitGraphNeedsHeapForTheDriver: just enough for InitGraph to succeed,
  // leaving no room for the font.
  const size_t driverHeap = (fs::file_size(kBuildDir / "EGAVGA.BGI") + 4096 + 7) / 8 * 8;
  const PlayResult result = Play(
      [&] {
        StartGraphics();
        // As in the broken font cases, a different size is set first, so text at size 1 shows that
        // the failed call put the size back as well as the font.
        SetTextStyle(DefaultFont, HorizDir, 2);
        SetTextStyle(SmallFont, HorizDir, 5);
        firstResult = GraphResult();
        OutTextXY(10, 10, "Ag");
      },
      driverHeap);
  EXPECT_EQ(firstResult, grNoFontMem);
  PalettePng plain = FilledScreen(0);
  PaintText8x8(plain, 10, 10, "Ag", 1, 15);
  EXPECT_TRUE(SameScreen("graph_font_no_heap", result.finalScreen, plain));
}

}  // namespace
