// Tests of the host kit: palette PNG files, the PC key table and the runner's script parser.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/host/pckeys.h"
#include "platform/host/png.h"
#include "platform/host/script.h"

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

// An image of scrambled indices, so that every filter meets every kind of neighbour
// (Paeth's ties included).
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

void AppendBe32(Bytes& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

Bytes Chunk(const std::string& type, const Bytes& data) {
  Bytes out;
  AppendBe32(out, static_cast<uint32_t>(data.size()));
  Bytes body(type.begin(), type.end());
  body.insert(body.end(), data.begin(), data.end());
  out.insert(out.end(), body.begin(), body.end());
  AppendBe32(out, static_cast<uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size()))));
  return out;
}

Bytes Ihdr(uint32_t width, uint32_t height, uint8_t depth, uint8_t colour = 3,
           uint8_t interlace = 0) {
  Bytes data;
  AppendBe32(data, width);
  AppendBe32(data, height);
  data.insert(data.end(), {depth, colour, 0, 0, interlace});
  return Chunk("IHDR", data);
}

Bytes Plte(int count) {
  Bytes data;
  for (const PngRgb& c : Palette(count)) data.insert(data.end(), {c.r, c.g, c.b});
  return Chunk("PLTE", data);
}

Bytes Deflate(const Bytes& raw) {
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  Bytes out(size);
  EXPECT_EQ(compress(out.data(), &size, raw.data(), static_cast<uLong>(raw.size())), Z_OK);
  out.resize(size);
  return out;
}

Bytes Png(const std::vector<Bytes>& chunks) {
  Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  for (const Bytes& c : chunks) out.insert(out.end(), c.begin(), c.end());
  return out;
}

int PaethPredictor(int a, int b, int c) {
  const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// Packs rows of indices at the given depth and applies filters[y % size] to row y, as an
// encoder would: the decoder has to undo each one.
Bytes FilteredRows(const PalettePng& image, int depth, const std::vector<uint8_t>& filters) {
  const size_t row_bytes = (static_cast<size_t>(image.width) * depth + 7) / 8;
  Bytes out, prev(row_bytes, 0);
  for (int y = 0; y < image.height; ++y) {
    Bytes row(row_bytes, 0);
    for (int x = 0; x < image.width; ++x) {
      const int bit = x * depth;
      row[bit / 8] |=
          static_cast<uint8_t>(image.pixels[y * image.width + x] << (8 - depth - bit % 8));
    }
    const uint8_t filter = filters[y % filters.size()];
    out.push_back(filter);
    for (size_t i = 0; i < row_bytes; ++i) {
      const int a = i > 0 ? row[i - 1] : 0, b = prev[i], c = i > 0 ? prev[i - 1] : 0;
      const int predicted = filter == 1   ? a
                            : filter == 2 ? b
                            : filter == 3 ? (a + b) / 2
                            : filter == 4 ? PaethPredictor(a, b, c)
                                          : 0;
      out.push_back(static_cast<uint8_t>(row[i] - predicted));
    }
    prev = row;
  }
  return out;
}

// A whole PNG of the image at the given depth, built here without the encoder.
Bytes HandMade(const PalettePng& image, int depth, const std::vector<uint8_t>& filters) {
  return Png({Ihdr(image.width, image.height, static_cast<uint8_t>(depth)),
              Plte(static_cast<int>(image.palette.size())),
              Chunk("IDAT", Deflate(FilteredRows(image, depth, filters))), Chunk("IEND", {})});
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

TEST(Png, EncodeDecodeRoundTrip) {
  struct Case {
    int width, height, colours;
  };
  for (const Case& c :
       {Case{1, 1, 1}, Case{7, 3, 16}, Case{13, 9, 16}, Case{640, 480, 16}, Case{33, 2, 256}}) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    const PalettePng image = Pattern(c.width, c.height, c.colours);
    const Bytes png = EncodePalettePng(image);
    ASSERT_FALSE(png.empty());
    ExpectSameImage(DecodePalettePng(png), image);
  }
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
  for (const auto& [name, image] : cases) {
    EXPECT_TRUE(EncodePalettePng(image).empty()) << name;
  }
}

TEST(Png, DecodesHandMadeFilesAtEveryDepthAndFilter) {
  // Width 5 leaves unused bits at the end of every row at depths 1, 2 and 4.
  for (int depth : {1, 2, 4, 8}) {
    SCOPED_TRACE("depth " + std::to_string(depth));
    const int colours = depth == 8 ? 200 : 1 << depth;
    const PalettePng image = Pattern(5, 40, colours);
    ExpectSameImage(DecodePalettePng(HandMade(image, depth, {0, 1, 2, 3, 4})), image);
  }
}

TEST(Png, DecodesAHandMadeFourBitScreen) {
  // The 16-colour case the screenshots use, with each filter on rows of real width.
  const PalettePng image = Pattern(37, 20, 16);
  for (uint8_t filter = 0; filter <= 4; ++filter) {
    SCOPED_TRACE("filter " + std::to_string(filter));
    ExpectSameImage(DecodePalettePng(HandMade(image, 4, {filter})), image);
  }
}

TEST(Png, PaethBreaksTiesInOrder) {
  // Pixel (1, 1) of a 2 x 2 image, Paeth filtered, where two predictors tie: the left
  // one wins over up-left, and up wins over up-left.
  struct Case {
    uint8_t up_left, up, left;
  };
  for (const Case& c : {Case{10, 11, 8}, Case{10, 8, 11}}) {
    PalettePng image;
    image.width = 2;
    image.height = 2;
    image.palette = Palette(256);
    image.pixels = {c.up_left, c.up, c.left, 77};
    ExpectSameImage(DecodePalettePng(HandMade(image, 8, {0, 4})), image);
  }
}

TEST(Png, AcceptsSplitDataAndAncillaryChunks) {
  const PalettePng image = Pattern(9, 6, 16);
  const Bytes packed = Deflate(FilteredRows(image, 4, {4, 1}));
  const size_t half = packed.size() / 2;
  const Bytes png =
      Png({Ihdr(9, 6, 4), Chunk("tEXt", {'h', 'i'}), Plte(16), Chunk("tRNS", {0}),
           Chunk("IDAT", Bytes(packed.begin(), packed.begin() + half)), Chunk("IDAT", {}),
           Chunk("IDAT", Bytes(packed.begin() + half, packed.end())),
           Chunk("tIME", {1, 2, 3, 4, 5, 6, 7}), Chunk("IEND", {})});
  ExpectSameImage(DecodePalettePng(png), image);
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

TEST(Png, RejectsMalformedFiles) {
  const PalettePng image = Pattern(5, 4, 16);
  const Bytes idat = Chunk("IDAT", Deflate(FilteredRows(image, 8, {0})));
  const Bytes iend = Chunk("IEND", {});
  Bytes too_long = FilteredRows(image, 8, {0});
  too_long.push_back(0);
  Bytes too_short = FilteredRows(image, 8, {0});
  too_short.pop_back();
  Bytes bad_filter = FilteredRows(image, 8, {0});
  bad_filter[0] = 5;
  Bytes bad_index = FilteredRows(image, 8, {0});
  bad_index[3] = 16;
  Bytes big_ihdr;  // 4097 x 4096 is just over the size limit
  AppendBe32(big_ihdr, 4097);
  AppendBe32(big_ihdr, 4096);
  big_ihdr.insert(big_ihdr.end(), {8, 3, 0, 0, 0});
  Bytes with_trailer = Png({Ihdr(5, 4, 8), Plte(16), idat, iend});
  with_trailer.push_back(0);

  const std::vector<std::pair<const char*, Bytes>> cases = {
      {"greyscale colour type", Png({Ihdr(5, 4, 8, 0), Plte(16), idat, iend})},
      {"truecolour colour type", Png({Ihdr(5, 4, 8, 2), Plte(16), idat, iend})},
      {"depth 16", Png({Ihdr(5, 4, 16), Plte(16), idat, iend})},
      {"depth 3", Png({Ihdr(5, 4, 3), Plte(16), idat, iend})},
      {"interlaced", Png({Ihdr(5, 4, 8, 3, 1), Plte(16), idat, iend})},
      {"zero width", Png({Ihdr(0, 4, 8), Plte(16), idat, iend})},
      {"over the size limit", Png({Chunk("IHDR", big_ihdr), Plte(16), idat, iend})},
      {"index past palette",
       Png({Ihdr(5, 4, 8), Plte(16), Chunk("IDAT", Deflate(bad_index)), iend})},
      {"no palette", Png({Ihdr(5, 4, 8), idat, iend})},
      {"palette after data", Png({Ihdr(5, 4, 8), idat, Plte(16), iend})},
      {"two palettes", Png({Ihdr(5, 4, 8), Plte(16), Plte(16), idat, iend})},
      {"palette of 257", Png({Ihdr(5, 4, 8), Plte(257), idat, iend})},
      {"no data", Png({Ihdr(5, 4, 8), Plte(16), iend})},
      {"data broken up", Png({Ihdr(5, 4, 8), Plte(16), idat, Chunk("tEXt", {}), idat, iend})},
      {"no IEND", Png({Ihdr(5, 4, 8), Plte(16), idat})},
      {"bytes after IEND", with_trailer},
      {"IHDR not first", Png({Plte(16), Ihdr(5, 4, 8), idat, iend})},
      {"unknown critical chunk", Png({Ihdr(5, 4, 8), Plte(16), Chunk("QUUX", {}), idat, iend})},
      {"inflates too long", Png({Ihdr(5, 4, 8), Plte(16), Chunk("IDAT", Deflate(too_long)), iend})},
      {"inflates too short",
       Png({Ihdr(5, 4, 8), Plte(16), Chunk("IDAT", Deflate(too_short)), iend})},
      {"bytes after the zlib stream",
       Png({Ihdr(5, 4, 8), Plte(16), Chunk("IDAT", Deflate(FilteredRows(image, 8, {0}))),
            Chunk("IDAT", {0}), iend})},
      {"not zlib data", Png({Ihdr(5, 4, 8), Plte(16), Chunk("IDAT", {1, 2, 3, 4}), iend})},
      {"unknown filter", Png({Ihdr(5, 4, 8), Plte(16), Chunk("IDAT", Deflate(bad_filter)), iend})},
  };
  ASSERT_TRUE(DecodePalettePng(Png({Ihdr(5, 4, 8), Plte(16), idat, iend})));  // the base is good
  for (const auto& [name, bytes] : cases) {
    EXPECT_FALSE(DecodePalettePng(bytes)) << name;
  }
}

TEST(Png, WritesAndReadsFiles) {
  const std::string path = ::testing::TempDir() + "hostkit_test_roundtrip.png";
  const PalettePng image = Pattern(11, 7, 16);
  ASSERT_TRUE(WritePalettePng(path, image));
  ExpectSameImage(ReadPalettePng(path), image);
  std::remove(path.c_str());
  EXPECT_FALSE(ReadPalettePng(path));
  EXPECT_FALSE(WritePalettePng(::testing::TempDir() + "no/such/dir/x.png", image));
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

TEST(PcKeys, NamedKeys) {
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
        {"F11", 0, 0x85},        {"f12", 0, 0x86}}) {
    const std::optional<PcKey> key = PcKeyForName(k.name);
    ASSERT_TRUE(key) << k.name;
    EXPECT_EQ(key->code, k.code) << k.name;
    EXPECT_EQ(key->scan, k.scan) << k.name;
  }
  for (const char* name : {"", "F0", "F13", "Ctrl-Break", "Enter ", "Return", "a", "PageUp"}) {
    EXPECT_FALSE(PcKeyForName(name)) << name;
  }
}

// ---- Script ----------------------------------------------------------------------------

ParsedScript Parse(std::string_view text) {
  return ParseScript(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

using Kind = ScriptStep::Kind;

TEST(Script, SingleStepLines) {
  struct Case {
    const char* line;
    Kind kind;
    uint8_t code = 0, scan = 0;
    uint64_t micros = 0;
    const char* path = "";
  };
  const Case cases[] = {
      {"key Enter", Kind::kKey, 13, 0x1C},
      {"key pgup", Kind::kKey, 0, 0x49},
      {"key F12", Kind::kKey, 0, 0x86},
      {"key Ctrl-Break", Kind::kBreak},
      {"key CTRL-break", Kind::kBreak},
      {"type a", Kind::kKey, 'a', 0x1E},
      {"type ~", Kind::kKey, '~', 0x29},
      {"code 65", Kind::kKey, 65, 0},
      {"code 0 75", Kind::kKey, 0, 75},
      {"code 255 255", Kind::kKey, 255, 255},
      {"code 007 010", Kind::kKey, 7, 10},
      {"wait 0", Kind::kWait, 0, 0, 0},
      {"wait 250", Kind::kWait, 0, 0, 250000},
      {"wait 2.5", Kind::kWait, 0, 0, 2500},
      {"wait 1.25", Kind::kWait, 0, 0, 1250},
      {"wait 0.001", Kind::kWait, 0, 0, 1},
      {"wait 1000000000", Kind::kWait, 0, 0, 1000000000000},
      {"wait 1000000000.000", Kind::kWait, 0, 0, 1000000000000},
      {"snap out.png", Kind::kSnap, 0, 0, 0, "out.png"},
      {"snap shots/a b.png", Kind::kSnap, 0, 0, 0, "shots/a b.png"},
  };
  for (const Case& c : cases) {
    const ParsedScript parsed = Parse(c.line);
    ASSERT_FALSE(parsed.error) << c.line << ": " << parsed.error->message;
    ASSERT_EQ(parsed.steps.size(), 1u) << c.line;
    const ScriptStep& step = parsed.steps[0];
    EXPECT_EQ(step.kind, c.kind) << c.line;
    EXPECT_EQ(step.line, 1) << c.line;
    EXPECT_EQ(step.code, c.code) << c.line;
    EXPECT_EQ(step.scan, c.scan) << c.line;
    EXPECT_EQ(step.micros, c.micros) << c.line;
    EXPECT_EQ(step.path, c.path) << c.line;
  }
}

TEST(Script, BadLinesNameTheirLineAndFault) {
  struct Case {
    std::string line;
    const char* fragment;
  };
  const Case cases[] = {
      {"jump 3", "unknown command 'jump'"},
      {"Type x", "unknown command 'Type'"},
      {"typex", "unknown command 'typex'"},
      {" type x", "must start with a command"},
      {"type", "type needs text"},
      {"type ", "type needs text"},
      {"type a\tb", "byte 0x09 in column 7"},
      {"type caf\xC3\xA9", "byte 0xC3"},
      {std::string("type a\0b", 8), "byte 0x00"},
      {"# caf\xC3\xA9", "byte 0xC3"},
      {"type a\r\r", "byte 0x0D"},
      {"key", "key needs a key name"},
      {"key ", "key needs a key name"},
      {"key Foo", "unknown key 'Foo'"},
      {"key Enter ", "unknown key 'Enter '"},
      {"key  Enter", "unknown key ' Enter'"},
      {"code", "code needs a character code"},
      {"code ", "code needs a character code"},
      {"code 256", "code must be 0 to 255"},
      {"code 99999999999999999999999999", "code must be 0 to 255"},
      {"code 1 256", "scan code must be 0 to 255"},
      {"code -1", "code needs a character code"},
      {"code +1", "code needs a character code"},
      {"code 0x41", "code needs a character code"},
      {"code 1 ", "code needs a character code"},
      {"code 1  2", "at most two numbers"},
      {"code 1 2 3", "at most two numbers"},
      {"wait", "wait needs a number of milliseconds"},
      {"wait  5", "wait needs a number of milliseconds"},
      {"wait -1", "wait needs a number of milliseconds"},
      {"wait 1e3", "wait needs a number of milliseconds"},
      {"wait 2.", "wait needs a number of milliseconds"},
      {"wait .5", "wait needs a number of milliseconds"},
      {"wait 1.2.3", "wait needs a number of milliseconds"},
      {"wait 5 ", "wait needs a number of milliseconds"},
      {"wait 1.2345", "at most 3 digits after the point"},
      {"wait 1000000000.001", "at most 1000000000 milliseconds"},
      {"wait 99999999999999999999999999", "at most 1000000000 milliseconds"},
      {"snap", "snap needs a file name"},
      {"snap ", "snap needs a file name"},
  };
  for (const Case& c : cases) {
    const ParsedScript parsed = Parse("# a good start\ntype ok\n\n" + c.line + "\ntype more\n");
    ASSERT_TRUE(parsed.error) << c.line;
    EXPECT_EQ(parsed.error->line, 4) << c.line;
    EXPECT_NE(parsed.error->message.find(c.fragment), std::string::npos)
        << c.line << " gave: " << parsed.error->message;
    EXPECT_TRUE(parsed.steps.empty()) << c.line;
  }
}

TEST(Script, LongWordsAreCutInMessages) {
  const ParsedScript parsed = Parse("key " + std::string(500, 'x'));
  ASSERT_TRUE(parsed.error);
  EXPECT_LT(parsed.error->message.size(), 100u);
}

TEST(Script, TypeKeepsSpaces) {
  const ParsedScript parsed = Parse("type  Hi there ");
  ASSERT_FALSE(parsed.error);
  std::string typed;
  for (const ScriptStep& step : parsed.steps) {
    EXPECT_EQ(step.kind, Kind::kKey);
    EXPECT_EQ(step.scan, PcKeyForChar(step.code)->scan);
    typed += static_cast<char>(step.code);
  }
  EXPECT_EQ(typed, " Hi there ");
}

TEST(Script, SkipsCommentsAndBlankLinesAndCountsThem) {
  const ParsedScript parsed = Parse("# setup\n\n   \ntype ab\n#type no\nkey Esc\nwait 5");
  ASSERT_FALSE(parsed.error) << parsed.error->message;
  ASSERT_EQ(parsed.steps.size(), 4u);
  EXPECT_EQ(parsed.steps[0].line, 4);
  EXPECT_EQ(parsed.steps[1].line, 4);
  EXPECT_EQ(parsed.steps[2].line, 6);
  EXPECT_EQ(parsed.steps[2].code, 27);
  EXPECT_EQ(parsed.steps[3].line, 7);
  EXPECT_EQ(parsed.steps[3].micros, 5000u);
}

TEST(Script, CrlfLines) {
  const ParsedScript parsed = Parse("type a\r\n\r\n# note\r\nsnap shot.png\r\nwait 1\r\n");
  ASSERT_FALSE(parsed.error) << parsed.error->message;
  ASSERT_EQ(parsed.steps.size(), 3u);
  EXPECT_EQ(parsed.steps[0].code, 'a');
  EXPECT_EQ(parsed.steps[1].path, "shot.png");
  EXPECT_EQ(parsed.steps[1].line, 4);
  EXPECT_EQ(parsed.steps[2].micros, 1000u);
}

TEST(Script, EmptyScriptHasNoSteps) {
  for (const char* text : {"", "\n", "# only a comment\n", "\r\n"}) {
    const ParsedScript parsed = Parse(text);
    EXPECT_FALSE(parsed.error) << text;
    EXPECT_TRUE(parsed.steps.empty()) << text;
  }
}

}  // namespace
