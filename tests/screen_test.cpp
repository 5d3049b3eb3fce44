// Tests of the screen room: palette PNG files through libspng, the frame scaler (placement,
// changed boxes, scaling, its wide and plain paths), and what the screen says in words: the
// kit's ScreenText on its own (pieces replacing each other, areas painted over, the teletype's
// scrolling, lines read side by side), and the PC telling it through the port what the
// demonstration draws, with and without the small font, up to the text screen coming back.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "demo/demo.h"
#include "hosts/kit/screen/framescaler.h"
#include "hosts/kit/screen/png.h"
#include "hosts/kit/screen/screentext.h"
#include "platform/bios.h"
#include "platform/graph.h"
#include "tests/testkit/files.h"
#include "tests/testkit/playkit.h"
#include "tests/testkit/process.h"
#include "tests/testkit/widepaths.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// ---- PNG -------------------------------------------------------------------------------

std::vector<PngRgb> Palette(int count) {
  std::vector<PngRgb> palette;
  for (int i = 0; i < count; ++i) {
    palette.push_back(
        {static_cast<uint8_t>(i * 17), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i * 5)});
  }
  return palette;
}

// An image of scrambled indices, so that the encoder's filters meet every kind of neighbour.
PalettePng Pattern(int width, int height, int colours) {
  PalettePng image;
  image.width = width;
  image.height = height;
  image.palette = Palette(colours);
  uint32_t state = 12345;
  for (int i = 0; i < width * height; ++i) {
    state = state * 1103515245u + 12345u;
    image.pixels.push_back(static_cast<uint8_t>((state >> 16) % static_cast<uint32_t>(colours)));
  }
  return image;
}

void ExpectSameImage(const std::optional<PalettePng>& got, const PalettePng& want) {
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(got->width, want.width);
  EXPECT_EQ(got->height, want.height);
  EXPECT_EQ(got->pixels, want.pixels);
  ASSERT_EQ(got->palette.size(), want.palette.size());
  for (size_t i = 0; i < want.palette.size(); ++i) {
    EXPECT_EQ(got->palette[i].r, want.palette[i].r) << i;
    EXPECT_EQ(got->palette[i].g, want.palette[i].g) << i;
    EXPECT_EQ(got->palette[i].b, want.palette[i].b) << i;
  }
}

// The bit depth a PNG file declares: the ninth byte of its header's data, after the 8-byte
// signature and the header chunk's length and type.
int BitDepth(const Bytes& png) {
  return png.size() > 24 ? png[24] : -1;
}

constexpr PngEffort kEfforts[] = {PngEffort::kQuick, PngEffort::kSmallest};

TEST(Png, EncodeDecodeRoundTrip) {
  // The fewest bits a pixel the palette allows, rows of whole bytes and rows ending in part of
  // one, and a palette larger than its indices need.
  struct Case {
    int width, height, colours, depth;
  };
  for (const Case& c : {Case{1, 1, 1, 1}, Case{9, 3, 2, 1}, Case{16, 2, 2, 1}, Case{7, 3, 3, 2},
                        Case{13, 2, 4, 2}, Case{13, 9, 5, 4}, Case{7, 3, 16, 4},
                        Case{640, 480, 16, 4}, Case{33, 2, 17, 8}, Case{33, 2, 256, 8}}) {
    for (const PngEffort effort : kEfforts) {
      SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + ", " +
                   std::to_string(c.colours) + " colours, effort " +
                   std::to_string(static_cast<int>(effort)));
      const PalettePng image = Pattern(c.width, c.height, c.colours);
      const Bytes png = EncodePalettePng(image, effort);
      ASSERT_FALSE(png.empty());
      EXPECT_EQ(BitDepth(png), c.depth);
      ExpectSameImage(DecodePalettePng(png), image);
    }
  }
}

// (pngcheck is a program of POSIX's.)
#ifndef _WIN32
TEST(Png, PngcheckFindsNothingWrong) {
  // Debian's pngcheck, a reader apart from libspng, on a file of each bit depth and effort,
  // the last byte of each row partly used.
  const std::string dir = ::testing::TempDir() + "screen_test_pngcheck/";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directory(dir);
  std::string files;
  for (const int colours : {2, 4, 16, 256}) {
    for (const PngEffort effort : kEfforts) {
      const std::string path =
          dir + std::to_string(colours) + "-" + std::to_string(static_cast<int>(effort)) + ".png";
      ASSERT_TRUE(WritePalettePng(path, Pattern(37, 11, colours), nullptr, effort)) << path;
      files += " " + path;
    }
  }
  const Ran ran = Shell("pngcheck -q" + files);
  EXPECT_EQ(ran.status, 0) << ran.out;
  EXPECT_EQ(ran.out, "");
  std::filesystem::remove_all(dir);
}
#endif

TEST(Png, EncoderRefusesMalformedImages) {
  const PalettePng good = Pattern(4, 3, 16);
  std::vector<std::pair<const char*, PalettePng>> cases;
  PalettePng bad = good;
  bad.width = 0;
  cases.push_back({"zero width", bad});
  bad = good;
  bad.height = -3;
  cases.push_back({"negative height", bad});
  bad = good;
  bad.pixels.pop_back();
  cases.push_back({"pixels short", bad});
  bad = good;
  bad.palette.clear();
  cases.push_back({"no palette", bad});
  bad = good;
  bad.palette = Palette(257);
  cases.push_back({"palette too long", bad});
  bad = good;
  bad.pixels[5] = 16;
  cases.push_back({"index past palette", bad});
  bad = Pattern(4, 3, 5);
  bad.pixels[7] = 5;
  cases.push_back({"index past a palette of five", bad});
  for (const auto& [name, image] : cases) {
    EXPECT_TRUE(EncodePalettePng(image).empty()) << name;
  }
}

TEST(Png, RejectsEveryTruncation) {
  const Bytes png = EncodePalettePng(Pattern(5, 4, 16));
  for (size_t size = 0; size < png.size(); ++size) {
    EXPECT_FALSE(DecodePalettePng(std::span(png.data(), size))) << size;
  }
}

TEST(Png, RejectsAnyChangedByte) {
  // Every byte is covered by the signature, a length, or a CRC.
  const Bytes png = EncodePalettePng(Pattern(5, 4, 16));
  for (size_t i = 0; i < png.size(); ++i) {
    Bytes bad = png;
    bad[i] ^= 0x10;
    EXPECT_FALSE(DecodePalettePng(bad)) << "byte " << i;
  }
}

TEST(Png, WritesAndReadsFiles) {
  const std::string path = ::testing::TempDir() + "screen_test_roundtrip.png";
  const PalettePng image = Pattern(11, 7, 16);
  ASSERT_TRUE(WritePalettePng(path, image));
  ExpectSameImage(ReadPalettePng(path), image);
  std::remove(path.c_str());
  EXPECT_FALSE(ReadPalettePng(path));
  std::string reason;
  EXPECT_FALSE(WritePalettePng(::testing::TempDir() + "no/such/dir/x.png", image, &reason));
  EXPECT_EQ(reason, "No such file or directory");
}

TEST(Png, AFailedWriteLeavesNothingBehind) {
  // A malformed image fails before the file is made.
  const std::string dir = ::testing::TempDir() + "screen_test_failed/";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directory(dir);
  PalettePng bad = Pattern(3, 3, 4);
  bad.pixels[0] = 9;
  std::string reason;
  EXPECT_FALSE(WritePalettePng(dir + "bad.png", bad, &reason));
  EXPECT_EQ(reason, "not a valid palette image");
  EXPECT_TRUE(std::filesystem::is_empty(dir));
  std::filesystem::remove_all(dir);
}

TEST(Png, ADeviceIsWrittenInPlaceAndItsErrorsReported) {
  // A device is no file to replace: /dev/full stays a device and its refusal is the reason.
  std::string reason;
  EXPECT_FALSE(WritePalettePng("/dev/full", Pattern(3, 3, 4), &reason));
  EXPECT_EQ(reason, "No space left on device");
  EXPECT_TRUE(std::filesystem::is_character_file("/dev/full"));
  EXPECT_TRUE(WritePalettePng("/dev/null", Pattern(3, 3, 4), &reason));
}

// ---- The window's picture -------------------------------------------------------------

TEST(FrameScaler, PlacesTheLargestWholeScaleInTheMiddle) {
  struct Case {
    int outWidth, outHeight;
    FramePlacement want;
  } cases[] = {
      {640, 480, {1, 0, 0}},     {1280, 960, {2, 0, 0}},      {1400, 1000, {2, 60, 20}},
      {700, 500, {1, 30, 10}},   {1919, 1440, {2, 319, 240}}, {3840, 2160, {4, 640, 120}},
      {600, 400, {1, -20, -40}},  // too small: scale 1, overhanging evenly
  };
  for (const Case& c : cases) {
    const FramePlacement got = PlaceFrame(c.outWidth, c.outHeight, 640, 480);
    EXPECT_EQ(got.scale, c.want.scale) << c.outWidth << "x" << c.outHeight;
    EXPECT_EQ(got.x, c.want.x) << c.outWidth << "x" << c.outHeight;
    EXPECT_EQ(got.y, c.want.y) << c.outWidth << "x" << c.outHeight;
  }
}

TEST(FrameScaler, ReportsTheBoxThatChangedAndNothingWhenNothingDid) {
  std::vector<uint8_t> video(640 * 480, 3), shown;
  const ScreenView surface{video.data(), 640, 480, 640};
  const auto box = [&](bool everything) {
    const FrameBox b = TakeChanges(surface, shown, everything);
    EXPECT_EQ(shown, video);
    return std::vector<int>{b.x, b.y, b.width, b.height};
  };
  EXPECT_EQ(box(true), (std::vector<int>{0, 0, 640, 480}));
  EXPECT_EQ(box(false), (std::vector<int>{0, 0, 0, 0}));
  EXPECT_EQ(box(true), (std::vector<int>{0, 0, 640, 480}));
  video[95 * 640 + 30] = 15;  // one pixel of the cursor
  EXPECT_EQ(box(false), (std::vector<int>{30, 95, 1, 1}));
  video[20 * 640 + 639] = 1;
  video[5 * 640 + 10] = 1;
  video[479 * 640 + 0] = 1;
  EXPECT_EQ(box(false), (std::vector<int>{0, 5, 640, 475}));
  EXPECT_EQ(box(false), (std::vector<int>{0, 0, 0, 0}));
}

// Told which rows were drawn on, it looks at those alone: a change elsewhere waits until its
// rows are told, as the video memory tells every row it draws on.
TEST(FrameScaler, ComparesOnlyTheRowsItIsTold) {
  std::vector<uint8_t> video(640 * 480, 3), shown;
  const ScreenView surface{video.data(), 640, 480, 640};
  TakeChanges(surface, shown, true);
  const auto box = [&](ScreenRows rows) {
    const FrameBox b = TakeChanges(surface, shown, false, rows);
    return std::vector<int>{b.x, b.y, b.width, b.height};
  };
  video[95 * 640 + 30] = 15;
  video[300 * 640 + 600] = 15;
  EXPECT_EQ(box({95, 95}), (std::vector<int>{30, 95, 1, 1}));
  EXPECT_EQ(shown[300 * 640 + 600], 3) << "a row it was not told of is not taken";
  EXPECT_EQ(box({0, -1}), (std::vector<int>{0, 0, 0, 0})) << "no rows";
  EXPECT_EQ(box({250, 900}), (std::vector<int>{600, 300, 1, 1})) << "rows past the end";
  EXPECT_EQ(shown, video);
}

// A 4 x 3 screen whose pixels are all different colours, scaled into an output whose rows are
// longer than its width, with guard pixels all around that must stay untouched.
struct ScaledOutput {
  static constexpr uint32_t kUntouched = 0xDEADBEEF;
  static constexpr int kGuard = 64;
  int width, height, pitch;
  std::vector<uint32_t> pixels;
  ScaledOutput(int w, int h, int p)
      : width(w),
        height(h),
        pitch(p),
        pixels(static_cast<size_t>(p) * h + 2 * kGuard, kUntouched) {}
  uint32_t* Out() { return pixels.data() + kGuard; }
  uint32_t At(int x, int y) const { return pixels[kGuard + static_cast<size_t>(y) * pitch + x]; }
  bool GuardsIntact() const {
    for (int i = 0; i < kGuard; ++i) {
      if (pixels[i] != kUntouched || pixels[pixels.size() - 1 - i] != kUntouched) return false;
    }
    for (int y = 0; y < height; ++y) {
      for (int x = width; x < pitch; ++x) {
        if (At(x, y) != kUntouched) return false;
      }
    }
    return true;
  }
};

TEST(FrameScaler, ScalesTheBoxIntoItsPlaceAndNothingElse) {
  const std::vector<uint8_t> shown = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
  std::array<uint32_t, 16> colours;
  for (uint32_t i = 0; i < 16; ++i) colours[i] = 0xFF000000u + i;
  struct Case {
    const char* what;
    FrameBox box;
    FramePlacement place;
    int outWidth, outHeight;
  } cases[] = {
      {"whole screen at 3, offset", {0, 0, 4, 3}, {3, 2, 1}, 16, 11},
      {"one pixel of it", {2, 1, 1, 1}, {3, 2, 1}, 16, 11},
      {"overhanging a small output", {0, 0, 4, 3}, {2, -3, -2}, 5, 3},
  };
  for (const Case& c : cases) {
    ScaledOutput output(c.outWidth, c.outHeight, c.outWidth + 3);
    ScaleFrame({shown.data(), 4, 3, 4}, c.box, c.place, colours, output.Out(), c.outWidth,
               c.outHeight, output.pitch);
    EXPECT_TRUE(output.GuardsIntact()) << c.what;
    for (int y = 0; y < c.outHeight; ++y) {
      for (int x = 0; x < c.outWidth; ++x) {
        const int sx = (x - c.place.x) / c.place.scale, sy = (y - c.place.y) / c.place.scale;
        const bool inBox = x >= c.place.x && y >= c.place.y && sx >= c.box.x &&
                           sx < c.box.x + c.box.width && sy >= c.box.y &&
                           sy < c.box.y + c.box.height;
        // A screen pixel is drawn only when its whole block fits in the output.
        const bool fits = c.place.x + sx * c.place.scale >= 0 &&
                          c.place.x + (sx + 1) * c.place.scale <= c.outWidth &&
                          c.place.y + sy * c.place.scale >= 0 &&
                          c.place.y + (sy + 1) * c.place.scale <= c.outHeight;
        const uint32_t want =
            inBox && fits ? colours[shown[sy * 4 + sx]] : ScaledOutput::kUntouched;
        EXPECT_EQ(output.At(x, y), want) << c.what << " at " << x << "," << y;
      }
    }
  }
}

// Every kind of path the processor has, then the plain paths alone.
using FrameScalerPaths = WidePaths;

TEST_P(FrameScalerPaths, WideRowsAtEveryScaleGiveEachPixelItsColour) {
  // 37 x 2 pixels in colours 0 to 15 and numbers above 15, which show as their low four bits;
  // boxes starting on and off every alignment, wider than one round of eight and narrower.
  constexpr int kWidth = 37, kHeight = 2;
  std::vector<uint8_t> shown(kWidth * kHeight);
  for (size_t i = 0; i < shown.size(); ++i)
    shown[i] = static_cast<uint8_t>(i * 7 % 19 + i / 19 * 16);
  std::array<uint32_t, 16> colours;
  for (uint32_t i = 0; i < 16; ++i) colours[i] = 0xFF000000u + i * 0x010101u;
  const FrameBox kBoxes[] = {
      {0, 0, 37, 2}, {1, 0, 36, 2}, {3, 1, 17, 1}, {8, 0, 8, 2}, {30, 0, 7, 2}};
  // Scales 1 to 4 have paths of their own, up to 8 the wide paths take them, and above that
  // only the plain path.
  for (const int scale : {1, 2, 3, 4, 5, 8, 9}) {
    for (const FrameBox& box : kBoxes) {
      const int outWidth = kWidth * scale + 5, outHeight = kHeight * scale + 1;
      ScaledOutput output(outWidth, outHeight, outWidth + 3);
      const FramePlacement place{scale, 2, 1};
      ScaleFrame({shown.data(), kWidth, kHeight, kWidth}, box, place, colours, output.Out(),
                 outWidth, outHeight, output.pitch);
      EXPECT_TRUE(output.GuardsIntact()) << "scale " << scale << " box x " << box.x;
      for (int y = 0; y < outHeight; ++y) {
        for (int x = 0; x < outWidth; ++x) {
          const int sx = (x - place.x) / scale, sy = (y - place.y) / scale;
          const bool inBox = x >= place.x && y >= place.y && sx >= box.x &&
                             sx < box.x + box.width && sy >= box.y && sy < box.y + box.height;
          const uint32_t want =
              inBox ? colours[shown[sy * kWidth + sx] & 15] : ScaledOutput::kUntouched;
          ASSERT_EQ(output.At(x, y), want)
              << "scale " << scale << " box x " << box.x << " at " << x << "," << y;
        }
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Paths, FrameScalerPaths, testing::ValuesIn(KindsOfPath()), KindName);

// ---- ScreenText ------------------------------------------------------------------------

using Lines = std::vector<std::string>;

// The lines of what ScreenText says.
Lines Split(const std::string& text) {
  Lines lines;
  for (size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
    lines.push_back(text.substr(at, end - at));
  }
  EXPECT_TRUE(text.empty() || text.back() == '\n') << text;
  return lines;
}

// One thing the port tells: text (T), a painted area (P), a scroll (S) or a clear (C).
struct Told {
  char what;
  int x = 0, y = 0, width = 0, height = 0;  // P: x1, y1, x2, y2; S: pixels in x
  std::string text;
};

Told T(int x, int y, int width, int height, std::string text) {
  return {'T', x, y, width, height, std::move(text)};
}
Told P(int x1, int y1, int x2, int y2) {
  return {'P', x1, y1, x2, y2, ""};
}

Lines After(const std::vector<Told>& told) {
  ScreenText screen;
  for (const Told& t : told) {
    switch (t.what) {
      case 'T':
        screen.TextDrawn(t.x, t.y, t.width, t.height, t.text);
        break;
      case 'P':
        screen.AreaPainted(t.x, t.y, t.width, t.height);
        break;
      case 'S':
        screen.ScrolledUp(t.x);
        break;
      default:
        screen.Cleared();
    }
  }
  return Split(screen.Text());
}

TEST(ScreenText, PiecesReplacePaintAndReadAsLines) {
  const struct {
    const char* name;
    std::vector<Told> told;
    Lines lines;
  } kCases[] = {
      {"a shadowed text, one pixel off, counts once",
       {T(30, 100, 120, 19, "String is : "), T(31, 101, 120, 19, "String is : ")},
       {"String is :"}},
      {"cells drawn one at a time read as one line, words apart get a space",
       {T(30, 77, 7, 19, "H"), T(39, 77, 5, 19, "I"), T(300, 77, 7, 19, "X")},
       {"HI X"}},
      {"lines top to bottom, whatever order they came in",
       {T(85, 107, 150, 16, "TYP FILENAME ......."), T(30, 77, 7, 19, "A")},
       {"A", "TYP FILENAME ......."}},
      {"a bar over a cell's middle blanks it, one beside it does not",
       {T(30, 77, 7, 19, "A"), T(39, 77, 7, 19, "B"), P(39, 76, 47, 99)},
       {"A"}},
      {"text drawn over another's middle takes its place",
       {T(10, 10, 40, 8, "1234"), T(10, 10, 40, 8, "5678")},
       {"5678"}},
      {"a restored box takes everything inside it, not what reaches out of it",
       {T(30, 77, 7, 19, "A"), T(85, 107, 150, 16, "LABEL"), T(0, 60, 300, 16, "WIDE"),
        P(20, 70, 410, 130)},
       {"WIDE"}},
      {"the teletype's lines move up and off the top",
       {T(0, 0, 8, 16, "^"), T(8, 0, 8, 16, "C"), T(0, 16, 8, 16, "x"), {'S', 16, 0, 0, 0, ""}},
       {"x"}},
      {"code page 437's upper half in UTF-8, control codes as U+FFFD, blank lines dropped",
       {T(0, 0, 24, 8, "\x82\x81\x01"), T(0, 40, 16, 8, "  ")},
       {"\xc3\xa9\xc3\xbc\xef\xbf\xbd"}},
      {"a clear takes everything", {T(0, 0, 8, 8, "a"), {'C', 0, 0, 0, 0, ""}}, {}},
      {"nothing for an empty text or box", {T(0, 0, 0, 8, "a"), T(0, 0, 8, 8, "")}, {}},
  };
  for (const auto& c : kCases) EXPECT_EQ(After(c.told), c.lines) << c.name;
}

TEST(ScreenText, KeepsAtMostItsPiecesAndCountsChanges) {
  ScreenText screen;
  const uint64_t start = screen.Revision();
  screen.AreaPainted(0, 0, 639, 479);
  EXPECT_EQ(screen.Revision(), start) << "nothing was covered";
  for (size_t i = 0; i <= ScreenText::kMostPieces; ++i) {
    screen.TextDrawn(static_cast<int>(i % 600), static_cast<int>(i / 600) * 10, 1, 1, "x");
  }
  EXPECT_GT(screen.Revision(), start);
  size_t characters = 0;
  for (const std::string& line : Split(screen.Text())) characters += line.size();
  EXPECT_EQ(characters, ScreenText::kMostPieces);
}

// ---- Through the port ------------------------------------------------------------------

// The demo under Script with a ScreenText watching: its lines at each snap, by the snap's name,
// and at the end.
struct Said {
  std::map<std::string, Lines> at;
  Lines end;
  int exitCode = 0;
};

Said RunDemoWatched(const std::string& script) {
  ScreenText screen;
  WatchScreenText(&screen);
  Said said;
  testing::internal::CaptureStdout();
  said.exitCode =
      PlayScript(Steps(script), EntryBoxDemo, [&](const ScriptStep& step, const PalettePng&) {
        said.at[step.path] = Split(screen.Text());
        return true;
      }).exitCode;
  testing::internal::GetCapturedStdout();
  WatchScreenText(nullptr);
  said.end = Split(screen.Text());
  return said;
}

constexpr const char* kScript =
    "wait 0\nsnap open\ntype hellx\nkey Backspace\nwait 1400\nsnap typed\nkey Enter\nwait 500\n"
    "snap result\nkey Esc\nwait 100\n";

const Lines kOpen = {"TYP FILENAME ......."};
const Lines kTyped = {"HELL", "TYP FILENAME ......."};
const Lines kResult = {"String is : HELL", "Escape is stop demo"};

TEST(ScreenTextPort, TheDemoSaysItsLabelWhatIsTypedAndTheResult) {
  const Said said = RunDemoWatched(kScript);
  EXPECT_EQ(said.exitCode, 0);
  EXPECT_EQ(said.at.at("open"), kOpen);
  EXPECT_EQ(said.at.at("typed"), kTyped);
  EXPECT_EQ(said.at.at("result"), kResult);
  EXPECT_EQ(said.end, Lines{}) << "the text screen is back";
}

TEST(ScreenTextPort, InThe8x8FontTheSameWordsAreSaid) {
  ScratchDir dir("screentext", ScratchDir::kEnter);
  fs::copy_file(fs::path(ENTRYBOX_BUILD_DIR) / "EGAVGA.BGI", dir.Path() / "EGAVGA.BGI");
  const Said said = RunDemoWatched(kScript);
  EXPECT_EQ(said.at.at("typed"), kTyped);
  EXPECT_EQ(said.at.at("result"), kResult);
}

TEST(ScreenTextPort, CtrlBreakLeavesTheCaretCOverTheBox) {
  const Said said = RunDemoWatched("wait 0\ntype hi\nwait 600\nkey Ctrl-Break\nwait 300\n");
  EXPECT_EQ(said.exitCode, 255);
  EXPECT_EQ(said.end, (Lines{"^C", "HI", "TYP FILENAME ......."}));
}

// Nobody watching is the default, and drawing then tells no one.
TEST(ScreenTextPort, WithoutAWatcherNothingIsTold) {
  ScreenText screen;
  WatchScreenText(&screen);
  WatchScreenText(nullptr);
  const PlayResult result = Play([] {
    StartGraphics();
    OutTextXY(10, 10, "unseen");
  });
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(screen.Text(), "");
}

}  // namespace
