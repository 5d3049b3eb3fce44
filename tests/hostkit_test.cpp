// Tests of the host kit: palette PNG files through libspng, the PC key table and key names, the
// program's clock.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "hosts/kit/hostclock.h"
#include "hosts/kit/keynames.h"
#include "hosts/kit/pckeys.h"
#include "hosts/kit/png.h"
#include "tests/testkit/process.h"

namespace {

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

TEST(Png, PngcheckFindsNothingWrong) {
  // Debian's pngcheck, a reader apart from libspng, on a file of each bit depth and effort,
  // the last byte of each row partly used.
  const std::string dir = ::testing::TempDir() + "hostkit_test_pngcheck/";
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
  const std::string path = ::testing::TempDir() + "hostkit_test_roundtrip.png";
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
  const std::string dir = ::testing::TempDir() + "hostkit_test_failed/";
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

// ---- PC keys ---------------------------------------------------------------------------

TEST(PcKeys, CharactersMapToTheirKeys) {
  struct Case {
    char c;
    uint8_t scan;
  };
  for (const Case& k :
       {Case{'1', 0x02}, {'!', 0x02}, {'2', 0x03},  {'@', 0x03}, {'0', 0x0B},  {')', 0x0B},
        {'-', 0x0C},     {'_', 0x0C}, {'=', 0x0D},  {'+', 0x0D}, {'q', 0x10},  {'Q', 0x10},
        {'p', 0x19},     {'[', 0x1A}, {'{', 0x1A},  {']', 0x1B}, {'}', 0x1B},  {'a', 0x1E},
        {'A', 0x1E},     {'l', 0x26}, {';', 0x27},  {':', 0x27}, {'\'', 0x28}, {'"', 0x28},
        {'`', 0x29},     {'~', 0x29}, {'\\', 0x2B}, {'|', 0x2B}, {'z', 0x2C},  {'m', 0x32},
        {'M', 0x32},     {',', 0x33}, {'<', 0x33},  {'.', 0x34}, {'>', 0x34},  {'/', 0x35},
        {'?', 0x35},     {' ', 0x39}}) {
    const std::optional<PcKey> key = PcKeyForChar(static_cast<unsigned char>(k.c));
    ASSERT_TRUE(key) << k.c;
    EXPECT_EQ(key->code, static_cast<uint8_t>(k.c)) << k.c;
    EXPECT_EQ(key->scan, k.scan) << k.c;
  }
}

TEST(PcKeys, EveryPrintableCharacterAndNothingElse) {
  for (int c = 0; c < 256; ++c) {
    const std::optional<PcKey> key = PcKeyForChar(static_cast<unsigned char>(c));
    if (c >= 32 && c <= 126) {
      ASSERT_TRUE(key) << c;
      EXPECT_EQ(key->code, c);
      EXPECT_NE(key->scan, 0) << c;
    } else {
      EXPECT_FALSE(key) << c;
    }
  }
  for (char c = 'a'; c <= 'z'; ++c) {
    EXPECT_EQ(PcKeyForChar(static_cast<unsigned char>(c))->scan,
              PcKeyForChar(static_cast<unsigned char>(c - 'a' + 'A'))->scan)
        << c;
  }
}

// Names without modifiers give the keys' own entries; names the rules do not know give nothing.
TEST(KeyNames, NamedKeys) {
  struct Case {
    const char* name;
    uint8_t code, scan;
  };
  for (const Case& k :
       {Case{"Enter", 13, 0x1C}, {"enter", 13, 0x1C}, {"Esc", 27, 0x01},   {"ESC", 27, 0x01},
        {"Backspace", 8, 0x0E},  {"Tab", 9, 0x0F},    {"Space", 32, 0x39}, {"Left", 0, 0x4B},
        {"Right", 0, 0x4D},      {"Up", 0, 0x48},     {"Down", 0, 0x50},   {"Home", 0, 0x47},
        {"End", 0, 0x4F},        {"PgUp", 0, 0x49},   {"pgdn", 0, 0x51},   {"Insert", 0, 0x52},
        {"DELETE", 0, 0x53},     {"F1", 0, 0x3B},     {"f5", 0, 0x3F},     {"F10", 0, 0x44},
        {"F11", 0, 0x85},        {"f12", 0, 0x86},    {"q", 'q', 0x10},    {"Q", 'q', 0x10},
        {"7", '7', 0x08},        {"/", '/', 0x35},    {"\\", '\\', 0x2B},  {"`", '`', 0x29}}) {
    const auto actions = KeyActionsForName(k.name);
    ASSERT_TRUE(actions) << k.name;
    ASSERT_EQ(actions->size(), 1u) << k.name;
    EXPECT_EQ((*actions)[0].kind, KeyAction::Kind::kKey) << k.name;
    EXPECT_EQ((*actions)[0].key.code, k.code) << k.name;
    EXPECT_EQ((*actions)[0].key.scan, k.scan) << k.name;
  }
  for (const char* name : {"", "F0", "F13", "Enter ", "Return", "PageUp", "!", "ab", "Ctrl",
                           "Ctrl-", "-Ctrl", "Shift-Shift-A", "Win-A"}) {
    EXPECT_FALSE(KeyActionsForName(name)) << name;
  }
}

// The name a recording writes for an entry is the simplest that enters it, and every name it
// writes enters exactly that entry again.
TEST(KeyNames, NameForEveryEntryEntersIt) {
  struct Case {
    uint8_t code, scan;
    const char* name;
  };
  for (const Case& k : {Case{13, 0x1C, "Enter"},
                        {10, 0x1C, "Ctrl-Enter"},
                        {3, 0x2E, "Ctrl-C"},
                        {0, 0x0F, "Shift-Tab"},
                        {0, 0x2D, "Alt-X"},
                        {35, 0x04, "Shift-3"},
                        {'a', 0x1E, "A"},
                        {'A', 0x1E, "Shift-A"},
                        {0, 0x4B, "Left"},
                        {32, 0x39, "Space"},
                        {0, 0x72, "Ctrl-PrintScreen"},
                        {130, 18, ""},
                        {'a', 0, ""},
                        {0, 0, ""}}) {
    EXPECT_EQ(KeyNameFor({k.code, k.scan}), k.name) << int{k.code} << "/" << int{k.scan};
  }
  int named = 0;
  for (int entry = 0; entry < 65536; ++entry) {
    const PcKey key{static_cast<uint8_t>(entry >> 8), static_cast<uint8_t>(entry)};
    const std::string name = KeyNameFor(key);
    if (name.empty()) continue;
    ++named;
    const auto actions = KeyActionsForName(name);
    ASSERT_TRUE(actions) << name;
    ASSERT_EQ(actions->size(), 1u) << name;
    EXPECT_EQ((*actions)[0].key.code, key.code) << name;
    EXPECT_EQ((*actions)[0].key.scan, key.scan) << name;
  }
  EXPECT_GT(named, 150);
}

// ---- The program's clock ------------------------------------------------------------------

// The program's clock runs with the host's except for what sleeps overslept: a click, two tone
// changes a 3 ms sleep apart, is 3 ms long on it however late the host woke, and what the
// program runs after a sleep passes as it does.
TEST(ProgramClock, WhatSleepsOversleptIsNotTheProgramsTime) {
  ProgramClock clock;
  EXPECT_EQ(clock.Micros(1000), 1000u);
  clock.SleepStarts(1000, 3000);
  clock.SleepEnds(4000);  // on time
  EXPECT_EQ(clock.Micros(4000), 4000u);
  clock.SleepStarts(5000, 3000);
  clock.SleepEnds(10000);  // 2 ms late
  EXPECT_EQ(clock.Micros(10000), 8000u);
  EXPECT_EQ(clock.Micros(10500), 8500u);
  const uint64_t clickStarts = clock.Micros(11000);
  clock.SleepStarts(11000, 3000);
  clock.SleepEnds(20000);  // 6 ms late, 8 ms in all
  EXPECT_EQ(clock.Micros(20000) - clickStarts, 3000u);
  EXPECT_EQ(clock.Micros(20000), 12000u);
  clock.SleepStarts(21000, 0);
  clock.SleepEnds(21000);
  EXPECT_EQ(clock.Micros(21000), 13000u);
}

}  // namespace
