// Tests of the data-file loaders (EGAVGA.BGI, LITT.CHR) and of entrybox-assetc, the compiler
// that makes those files and the 8x8 font table from their text sources.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/formats/driverfile.h"
#include "platform/formats/fontfile.h"
#include "tests/testkit/files.h"

namespace {

namespace fs = std::filesystem;

// Appends the low byte first, so fields are little-endian: 640, which is 0x0280, becomes 0x80,
// 0x02. The casts drop anything above bit 15, so a larger value is cut without any sign of it.
void PutU16(std::vector<uint8_t>& out, unsigned value) {
  out.push_back(static_cast<uint8_t>(value));
  out.push_back(static_cast<uint8_t>(value >> 8));
}
// Puts the low half first, which together with PutU16 gives four little-endian bytes: 0x00010203
// becomes 03 02 01 00.
void PutU32(std::vector<uint8_t>& out, uint32_t value) {
  PutU16(out, value & 0xFFFF);
  PutU16(out, value >> 16);
}
// Overwrites four bytes in place, in the same order PutU32 appends them: byte i takes bits 8*i and
// up. The indexing is unchecked, so bytes must already hold at + 4 elements. The tests use it on
// the file-size field, which sits at offset 8 in both formats.
void SetU32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// ---------------------------------------------------------------------------------------------
// The files the build makes.

TEST(BuiltFiles, DriverOffersVgaHiWithTheStandardPalette) {
  const std::optional<DriverInfo> driver =
      ParseDriverFile(ReadBytes(ENTRYBOX_BUILD_DIR "/EGAVGA.BGI"));
  // ASSERT rather than EXPECT, because every line below reads through the optional. EXPECT would
  // carry on after a failed parse and dereference an empty one.
  ASSERT_TRUE(driver);
  EXPECT_EQ(driver->driverNumber, 9);
  // The size must be settled before modes[0] is read, so this too ends the test on failure.
  ASSERT_EQ(driver->modes.size(), 1u);
  EXPECT_EQ(driver->modes[0].number, 2);
  EXPECT_EQ(driver->modes[0].width, 640);
  EXPECT_EQ(driver->modes[0].height, 480);
  EXPECT_EQ(driver->modes[0].colours, 16);
  // Red, green and blue on the 6-bit DAC scale, where 63 is full. Colours 0 to 7 use 0 and 42, and
  // colours 8 to 15 add 21 to each part. Entry 6 is the exception: its green is 21 instead of 42,
  // which turns dark yellow into brown.
  const uint8_t kPalette[16][3] = {{0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},
                                   {42, 0, 0},   {42, 0, 42},  {42, 21, 0},  {42, 42, 42},
                                   {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
                                   {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};
  for (int c = 0; c < 16; ++c) {
    SCOPED_TRACE(c);
    EXPECT_EQ(driver->palette[c].red, kPalette[c][0]);
    EXPECT_EQ(driver->palette[c].green, kPalette[c][1]);
    EXPECT_EQ(driver->palette[c].blue, kPalette[c][2]);
  }
}

TEST(BuiltFiles, FontHoldsCodes32To254InsideTheDesignBox) {
  const std::optional<StrokeFont> font =
      ParseStrokeFontFile(ReadBytes(ENTRYBOX_BUILD_DIR "/LITT.CHR"));
  ASSERT_TRUE(font);
  EXPECT_EQ(font->firstCode, 32);
  // One glyph for each code from 32 to 254: 254 - 32 + 1 = 223.
  ASSERT_EQ(font->glyphs.size(), 223u);
  for (int code = 32; code <= 254; ++code) {
    SCOPED_TRACE(code);
    // The cast matters for codes above 127, which a plain char may hold as negative numbers.
    const StrokeGlyph& glyph = *font->Find(static_cast<unsigned char>(code));
    EXPECT_GE(glyph.advance, 2);
    EXPECT_LE(glyph.advance, 6);
    // Ink is demanded only of printable ASCII. The space (32) and the codes from 127 up may be
    // blank without failing here.
    if (code >= 33 && code <= 126) {
      EXPECT_FALSE(glyph.commands.empty()) << "a printable character without ink";
    }
    for (const StrokeCommand& c : glyph.commands) {
      // The design box: x runs from 0 to 4 and y from the font's own top to its descent. Since y
      // grows downwards, top is the smaller number.
      EXPECT_TRUE(c.x >= 0 && c.x <= 4 && c.y >= font->top && c.y <= font->descent)
          << int{c.x} << "," << int{c.y};
    }
  }
}

// ---------------------------------------------------------------------------------------------
// The driver loader, on files built field by field.

struct DriverFixture {
  // The defaults describe a file the loader accepts, so a test changes just what it is about and
  // calls Bytes. The magic comes from the loader's own header and follows it if it changes.
  std::array<uint8_t, 4> magic = kDriverMagic;
  uint16_t version = 1;
  // The bytes before the mode table: magic 4, version 2, header size 2, file size 4, driver number
  // 2, mode count 1, palette size 1, which makes 16. Bytes writes this number as given and does
  // not move the tables to suit it.
  uint16_t headerSize = 16;
  std::optional<uint32_t> fileSize;  // the true size unless set
  uint16_t driverNumber = 9;
  // Setting a count by hand makes the header disagree with the table that follows, which changing
  // modes alone can't do.
  std::optional<uint8_t> modeCount;  // modes.size() unless set
  uint8_t paletteSize = 16;
  // In the order number, width, height, colours.
  std::vector<DriverMode> modes = {{2, 640, 480, 16}};
  std::array<DacColour, 16> palette{};

  std::vector<uint8_t> Bytes() const {
    std::vector<uint8_t> out(magic.begin(), magic.end());
    PutU16(out, version);
    PutU16(out, headerSize);
    // A placeholder for the file size at offset 8. The length isn't known until the tables are
    // written, so the last step of Bytes fills it in.
    PutU32(out, 0);
    PutU16(out, driverNumber);
    out.push_back(modeCount.value_or(static_cast<uint8_t>(modes.size())));
    out.push_back(paletteSize);
    for (const DriverMode& m : modes) {
      // Eight bytes a mode. The braced list compiles only while the four fields have one and the
      // same type.
      for (const unsigned v : {m.number, m.width, m.height, m.colours}) PutU16(out, v);
    }
    for (const DacColour& c : palette) out.insert(out.end(), {c.red, c.green, c.blue});
    // Must come after the last append, since out.size() is the true size only then.
    SetU32(out, 8, fileSize.value_or(static_cast<uint32_t>(out.size())));
    return out;
  }
};

TEST(DriverFile, ChecksEveryField) {
  struct Case {
    const char* name;
    // Each case gets a fresh fixture and changes it before the bytes are made, so no case sees the
    // changes of another.
    std::function<void(DriverFixture&)> change;
    bool valid;
  };
  const Case kCases[] = {
      {"as built", [](DriverFixture&) {}, true},
      {"magic", [](DriverFixture& f) { f.magic[3] = 'X'; }, false},
      {"version 0", [](DriverFixture& f) { f.version = 0; }, false},
      {"version 2", [](DriverFixture& f) { f.version = 2; }, false},
      {"header size 15", [](DriverFixture& f) { f.headerSize = 15; }, false},
      {"header size 17", [](DriverFixture& f) { f.headerSize = 17; }, false},
      {"file size one short", [](DriverFixture& f) { f.fileSize = 87; }, false},
      {"file size one long", [](DriverFixture& f) { f.fileSize = 89; }, false},
      {"no modes", [](DriverFixture& f) { f.modes.clear(); }, false},
      {"8 modes",
       [](DriverFixture& f) {
         // Numbers 3 to 9 add seven modes to the default mode 2, which makes the eight that are
         // still allowed. The numbers differ because a repeated one is a fault of its own.
         for (uint16_t n = 3; n < 10; ++n) f.modes.push_back({n, 320, 200, 16});
       },
       true},
      {"9 modes",
       [](DriverFixture& f) {
         // One step further: 3 to 10 adds eight modes, nine in all, again without a repeated
         // number.
         for (uint16_t n = 3; n < 11; ++n) f.modes.push_back({n, 320, 200, 16});
       },
       false},
      {"mode count says more than the table",
       [](DriverFixture& f) {
         // Only the count changes. The table still holds one mode and the size field still gives
         // the true length, so the loader has to notice that the count and the length don't fit
         // together.
         f.modeCount = 2;
         f.palette = {};
       },
       false},
      {"width 1, height 1",
       [](DriverFixture& f) {
         f.modes[0] = {2, 1, 1, 16};
       },
       true},
      {"width 0", [](DriverFixture& f) { f.modes[0].width = 0; }, false},
      {"width 641", [](DriverFixture& f) { f.modes[0].width = 641; }, false},
      {"height 0", [](DriverFixture& f) { f.modes[0].height = 0; }, false},
      {"height 481", [](DriverFixture& f) { f.modes[0].height = 481; }, false},
      {"15 colours", [](DriverFixture& f) { f.modes[0].colours = 15; }, false},
      {"256 colours", [](DriverFixture& f) { f.modes[0].colours = 256; }, false},
      {"a mode number twice",
       [](DriverFixture& f) {
         // Only the number repeats the default mode's. The size differs, so the loader must
         // compare numbers and not whole modes.
         f.modes.push_back({2, 320, 200, 16});
       },
       false},
      {"palette size 15", [](DriverFixture& f) { f.paletteSize = 15; }, false},
      {"palette size 17", [](DriverFixture& f) { f.paletteSize = 17; }, false},
      {"DAC values 63",
       [](DriverFixture& f) {
         f.palette[15] = {63, 63, 63};
       },
       true},
      {"red 64", [](DriverFixture& f) { f.palette[15].red = 64; }, false},
      {"green 64", [](DriverFixture& f) { f.palette[0].green = 64; }, false},
      {"blue 64", [](DriverFixture& f) { f.palette[7].blue = 64; }, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    DriverFixture fixture;
    c.change(fixture);
    // Only acceptance is compared. What an accepted file turns into is the subject of
    // KeepsWhatTheFileSays.
    EXPECT_EQ(ParseDriverFile(fixture.Bytes()).has_value(), c.valid);
  }
}

TEST(DriverFile, KeepsWhatTheFileSays) {
  DriverFixture fixture;
  // Values unlike those of the built driver, so a loader that returned fixed answers would fail.
  // They also show that driver number 7 and mode number 0 are accepted.
  fixture.driverNumber = 7;
  fixture.modes.push_back({0, 320, 200, 16});
  fixture.palette[5] = {1, 2, 3};
  const std::optional<DriverInfo> driver = ParseDriverFile(fixture.Bytes());
  ASSERT_TRUE(driver);
  EXPECT_EQ(driver->driverNumber, 7);
  ASSERT_EQ(driver->modes.size(), 2u);
  EXPECT_EQ(driver->modes[1].number, 0);
  EXPECT_EQ(driver->modes[1].width, 320);
  EXPECT_EQ(driver->modes[1].height, 200);
  EXPECT_EQ(driver->palette[5].red, 1);
  EXPECT_EQ(driver->palette[5].green, 2);
  EXPECT_EQ(driver->palette[5].blue, 3);
}

// A file cut short fails, even when its size field is made to agree with the cut.
TEST(DriverFile, EveryTruncationAndAnExtraByteFail) {
  // Uses the file from the build and not the fixture, so the real tables are cut at every length
  // from 0 to one byte short of the whole.
  const std::vector<uint8_t> whole = ReadBytes(ENTRYBOX_BUILD_DIR "/EGAVGA.BGI");
  ASSERT_TRUE(ParseDriverFile(whole));
  for (size_t length = 0; length < whole.size(); ++length) {
    SCOPED_TRACE(length);
    std::vector<uint8_t> cut(whole.begin(), whole.begin() + length);
    EXPECT_FALSE(ParseDriverFile(cut));
    // The size field takes up bytes 8 to 11, so a cut shorter than 12 bytes has no complete field
    // to patch, and SetU32 would write past the end of the vector.
    if (length >= 12) {
      SetU32(cut, 8, static_cast<uint32_t>(length));
      EXPECT_FALSE(ParseDriverFile(cut));
    }
  }
  std::vector<uint8_t> longer = whole;
  longer.push_back(0);
  // First the extra byte contradicts the size field. Then the field is made to agree, and the
  // loader must still refuse a byte that the header and its tables don't account for.
  EXPECT_FALSE(ParseDriverFile(longer));
  SetU32(longer, 8, static_cast<uint32_t>(longer.size()));
  EXPECT_FALSE(ParseDriverFile(longer));
}

// ---------------------------------------------------------------------------------------------
// The font loader, on files built field by field.

struct FontFixture {
  // Written as six bytes: advance, pad, then first and count as 16-bit numbers. The glyph owns the
  // commands from first up to, but not including, first + count.
  struct Glyph {
    uint8_t advance = 4, pad = 0;
    uint16_t first = 0, count = 0;
  };
  // Three bytes in the file. Op 0 is a move and 1 a draw; x and y are signed, so -2 is stored as
  // 0xFE.
  struct Command {
    uint8_t op;
    int8_t x, y;
  };
  std::array<uint8_t, 4> magic = kStrokeFontMagic;
  uint16_t version = 1;
  // The bytes before the glyph table: magic 4, version 2, header size 2, file size 4, first code
  // 2, glyph count 2, four metrics of 1, command count 4, which makes 24.
  uint16_t headerSize = 24;
  std::optional<uint32_t> fileSize;  // the true size unless set
  uint16_t firstCode = 65;
  std::optional<uint16_t> glyphCount;  // glyphs.size() unless set
  // Heights with y growing downwards. The loader wants top <= cap <= base <= descent, and
  // neighbours may be equal.
  int8_t top = -2, cap = 0, base = 6, descent = 8;
  std::optional<uint32_t> commandCount;  // commands.size() unless set
  // 'A': a move and two draws, reaching above the top line; 'B': nothing.
  std::vector<Glyph> glyphs = {{4, 0, 0, 3}, {3, 0, 3, 0}};
  // With these three commands the default file is 24 + 2 * 6 + 3 * 3 = 45 bytes long, the number
  // the file-size cases of ChecksEveryField step around.
  std::vector<Command> commands = {{0, 0, 8}, {1, 2, -2}, {1, 4, 8}};

  std::vector<uint8_t> Bytes() const {
    std::vector<uint8_t> out(magic.begin(), magic.end());
    PutU16(out, version);
    PutU16(out, headerSize);
    PutU32(out, 0);
    PutU16(out, firstCode);
    PutU16(out, glyphCount.value_or(static_cast<uint16_t>(glyphs.size())));
    for (const int8_t m : {top, cap, base, descent}) out.push_back(static_cast<uint8_t>(m));
    PutU32(out, commandCount.value_or(static_cast<uint32_t>(commands.size())));
    for (const Glyph& g : glyphs) {
      out.insert(out.end(), {g.advance, g.pad});
      PutU16(out, g.first);
      PutU16(out, g.count);
    }
    for (const Command& c : commands) {
      out.insert(out.end(), {c.op, static_cast<uint8_t>(c.x), static_cast<uint8_t>(c.y)});
    }
    // As in the driver fixture, the placeholder at offset 8 can be filled only once everything
    // else is written.
    SetU32(out, 8, fileSize.value_or(static_cast<uint32_t>(out.size())));
    return out;
  }
};

TEST(FontFile, ChecksEveryField) {
  struct Case {
    const char* name;
    std::function<void(FontFixture&)> change;
    bool valid;
  };
  // Sets the range of codes. resize keeps the default glyphs that still fit and fills up with
  // empty ones of advance 3. The last code is first + count - 1 and may be at most 255: 256 glyphs
  // from 0 end at 255, while 256 from 1 end at 256 and fail.
  const auto glyphs = [](FontFixture& f, uint16_t first, size_t count) {
    f.firstCode = first;
    f.glyphs.resize(count, {3, 0, 0, 0});
  };
  const Case kCases[] = {
      {"as built", [](FontFixture&) {}, true},
      {"magic", [](FontFixture& f) { f.magic[0] = 'X'; }, false},
      {"version 0", [](FontFixture& f) { f.version = 0; }, false},
      {"version 2", [](FontFixture& f) { f.version = 2; }, false},
      {"header size 23", [](FontFixture& f) { f.headerSize = 23; }, false},
      {"header size 25", [](FontFixture& f) { f.headerSize = 25; }, false},
      {"file size one short", [](FontFixture& f) { f.fileSize = 44; }, false},
      {"file size one long", [](FontFixture& f) { f.fileSize = 46; }, false},
      {"no glyphs", [&](FontFixture& f) { glyphs(f, 65, 0); }, false},
      {"256 glyphs from 0", [&](FontFixture& f) { glyphs(f, 0, 256); }, true},
      {"257 glyphs from 0", [&](FontFixture& f) { glyphs(f, 0, 257); }, false},
      {"256 glyphs from 1", [&](FontFixture& f) { glyphs(f, 1, 256); }, false},
      {"one glyph, code 255", [&](FontFixture& f) { glyphs(f, 255, 1); }, true},
      {"one glyph, code 256", [&](FontFixture& f) { glyphs(f, 256, 1); }, false},
      {"glyph count says more than the table", [](FontFixture& f) { f.glyphCount = 3; }, false},
      {"command count says more than the table", [](FontFixture& f) { f.commandCount = 4; }, false},
      {"metrics all equal", [](FontFixture& f) { f.top = f.cap = f.base = f.descent = 5; }, true},
      {"cap above top", [](FontFixture& f) { f.cap = -3; }, false},
      {"base above cap", [](FontFixture& f) { f.base = -1; }, false},
      {"descent above base", [](FontFixture& f) { f.descent = 5; }, false},
      {"pad byte not 0", [](FontFixture& f) { f.glyphs[1].pad = 1; }, false},
      {"op 2 in a command no glyph uses",
       [](FontFixture& f) {
         // The command is appended at index 3, beyond both glyphs' ranges, so the loader must
         // check the whole table and not just what the glyphs refer to.
         f.commands.push_back({2, 0, 0});
       },
       false},
      {"op 255", [](FontFixture& f) { f.commands[2].op = 255; }, false},
      {"commands past the table",
       [](FontFixture& f) {
         // Commands 1 up to 1 + 3 = 4, but the table holds only 3.
         f.glyphs[0] = {4, 0, 1, 3};
       },
       false},
      {"empty glyph at the table's end", [](FontFixture& f) { f.glyphs[1].first = 3; }, true},
      {"empty glyph past the table's end", [](FontFixture& f) { f.glyphs[1].first = 4; }, false},
      {"first command a draw", [](FontFixture& f) { f.commands[0].op = 1; }, false},
      {"a glyph starting inside another's strokes",
       [](FontFixture& f) {
         // Commands 1 and 2 exist, so the range is good, but command 1 is a draw. A glyph with
         // commands must begin with a move, or its first line would have no starting point.
         f.glyphs[1] = {3, 0, 1, 2};
       },
       false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    FontFixture fixture;
    c.change(fixture);
    EXPECT_EQ(ParseStrokeFontFile(fixture.Bytes()).has_value(), c.valid);
  }
}

TEST(FontFile, KeepsWhatTheFileSays) {
  const std::optional<StrokeFont> font = ParseStrokeFontFile(FontFixture().Bytes());
  ASSERT_TRUE(font);
  EXPECT_EQ(font->firstCode, 65);
  EXPECT_EQ(font->top, -2);
  EXPECT_EQ(font->cap, 0);
  EXPECT_EQ(font->base, 6);
  EXPECT_EQ(font->descent, 8);
  // '@' (64) and 'C' (67) lie just outside the two codes the font holds, 65 and 66, so both ends
  // of the range are tried. Find answers null there.
  EXPECT_EQ(font->Find('@'), nullptr);
  EXPECT_EQ(font->Find('C'), nullptr);
  ASSERT_NE(font->Find('B'), nullptr);
  EXPECT_EQ(font->Find('B')->advance, 3);
  // An empty glyph is still a glyph: Find returns it with its advance and no commands, unlike a
  // code outside the font.
  EXPECT_TRUE(font->Find('B')->commands.empty());
  const StrokeGlyph& a = *font->Find('A');
  EXPECT_EQ(a.advance, 4);
  ASSERT_EQ(a.commands.size(), 3u);
  // Op, x and y as the fixture stores them; the loader turns op into the flag draw. The -2 shows
  // that the sign survives the trip through an unsigned byte.
  const int kPath[3][3] = {{0, 0, 8}, {1, 2, -2}, {1, 4, 8}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(a.commands[i].draw, kPath[i][0] == 1);
    EXPECT_EQ(a.commands[i].x, kPath[i][1]);
    EXPECT_EQ(a.commands[i].y, kPath[i][2]);
  }
}

TEST(FontFile, EveryTruncationAndAnExtraByteFail) {
  const std::vector<uint8_t> whole = FontFixture().Bytes();
  for (size_t length = 0; length < whole.size(); ++length) {
    SCOPED_TRACE(length);
    std::vector<uint8_t> cut(whole.begin(), whole.begin() + length);
    EXPECT_FALSE(ParseStrokeFontFile(cut));
    // As for the driver, bytes 8 to 11 must exist before the size can be patched.
    if (length >= 12) {
      SetU32(cut, 8, static_cast<uint32_t>(length));
      EXPECT_FALSE(ParseStrokeFontFile(cut));
    }
  }
  std::vector<uint8_t> longer = whole;
  longer.push_back(0);
  SetU32(longer, 8, static_cast<uint32_t>(longer.size()));
  EXPECT_FALSE(ParseStrokeFontFile(longer));
}

// ---------------------------------------------------------------------------------------------
// entrybox-assetc, run as the build runs it, on sources written to a scratch directory.

class AssetCompiler : public ::testing::Test {
 protected:
  struct Run {
    // Stays -1 if the command didn't exit normally, so it can't be mistaken for the compiler's own
    // 0 or 1.
    int status = -1;                             // exit status
    std::string errors;                          // what it wrote on stderr
    std::optional<std::vector<uint8_t>> output;  // the file it wrote, if any
  };

  // Writes the source, runs the compiler through the shell and gathers what it left behind.
  // Repeated calls in one test share the same three paths, so each Run holds copies of the
  // contents and not file names.
  Run Compile(const std::string& kind, const std::string& source) {
    const fs::path src = dir_.Path() / "source.txt", out = dir_.Path() / "out",
                   err = dir_.Path() / "errors";
    // Without this, a file from an earlier call in the same test would pass for this run's output
    // and hide a compile that wrote nothing.
    fs::remove(out);
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the compiler opens the file.
    std::ofstream(src, std::ios::binary) << source;
    // The single quotes let the paths contain spaces, though not a single quote. The shell creates
    // the errors file even when nothing is written to it, so there is a file to read after a quiet
    // run.
    const std::string command = std::string("'") + ENTRYBOX_BUILD_DIR "/tools/entrybox-assetc' " +
                                kind + " '" + src.string() + "' '" + out.string() + "' 2>'" +
                                err.string() + "'";
    // system returns a wait status and not the exit code, hence the macros below.
    const int raw = std::system(command.c_str());
    Run run;
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    const std::vector<uint8_t> errors = ReadBytes(err);
    run.errors.assign(errors.begin(), errors.end());
    if (fs::exists(out)) run.output = ReadBytes(out);
    return run;
  }

  std::string SourcePath() const { return (dir_.Path() / "source.txt").string(); }

  ScratchDir dir_{"loaders"};
};

// A whole stroked font, glyph 32 to 254 with advance 3, with the given stroke lines.
std::string StrokeSource(const std::map<int, std::string>& strokes) {
  std::string source = "font test\nmetrics top -2 cap 0 base 6 descent 8\n";
  for (int code = 32; code <= 254; ++code) {
    source += "glyph " + std::to_string(code) + " advance 3\n";
    // The given text goes in as it is, so it must bring its own two-space indents and end with a
    // newline.
    if (strokes.count(code)) source += strokes.at(code);
  }
  return source;
}

// A whole 8x8 drawing, every glyph blank but those given (their eight rows).
std::string BitmapSource(const std::map<int, std::string>& rows) {
  std::string source = "# test drawing\n";
  for (int code = 0; code < 256; ++code) {
    source += "char " + std::to_string(code) + "\n";
    if (rows.count(code)) {
      // Must be eight complete lines, each ending in a newline, as the blank glyph below has.
      source += rows.at(code);
    } else {
      for (int r = 0; r < 8; ++r) source += "........\n";
    }
    source += "\n";
  }
  return source;
}

TEST_F(AssetCompiler, BadSourcesNameTheLineAndWriteNothing) {
  const std::string kDriverHead = "driver 9\nmode 2 640 480 16\n";
  std::string shortPalette = kDriverHead;
  for (int c = 0; c < 15; ++c) shortPalette += std::to_string(c) + " 0 0 0 black\n";
  std::string nineModes = "driver 9\n";
  for (int m = 0; m < 9; ++m) nineModes += "mode " + std::to_string(m) + " 640 480 16\n";
  const std::string kFontHead = "font t\nmetrics top -2 cap 0 base 6 descent 8\n";
  // Driver and font sources get a comment line at their end, so that a fault the compiler
  // misses shows up as a different line: the end of the source.
  struct Case {
    const char* kind;
    std::string source;
    int line;
    const char* says;  // a piece of the message
  };
  const Case kCases[] = {
      {"driver", "# first\nmode 2 640 480 16\n", 2, "driver line comes first"},
      {"driver", "driver 9\nmode 2 641 480 16\n", 2, "width"},
      {"driver", "driver 9\nmode 2 640 480 256\n", 2, "colours"},
      {"driver", "driver 9\nmode 2 640 480 16\nmode 2 320 200 16\n", 3, "twice"},
      {"driver", nineModes, 10, "at most 8"},
      {"driver", kDriverHead + "0 0 0 64 black\n", 3, "blue"},
      {"driver", kDriverHead + "1 0 0 42 blue\n", 3, "expected palette entry 0"},
      {"driver", kDriverHead + "0 0 0 0\n", 3, "name"},
      {"driver", shortPalette, 18, "after 15"},
      {"strokefont", "font t\nmetrics top 0 cap 2 base 1 descent 8\n", 2, "top <= cap"},
      {"strokefont", "font t\n  0,0\n", 2, "before the first glyph"},
      {"strokefont", kFontHead + "glyph 33 advance 3\n", 3, "expected glyph 32"},
      {"strokefont", kFontHead + "glyph 32 advance 7\n", 3, "advance"},
      {"strokefont", kFontHead + "glyph 32 advance 1\n", 3, "advance"},
      {"strokefont", kFontHead + "glyph 32 advance 3 # space\n# gap\nglyph 34 advance 3\n", 5,
       "expected glyph 33"},
      {"strokefont", kFontHead + "glyph 32 advance 3\n  0,0 5,0\n", 4, "x must"},
      {"strokefont", kFontHead + "glyph 32 advance 3\n  0,9\n", 4, "y must"},
      {"strokefont", kFontHead + "glyph 32 advance 3\n  0,-3\n", 4, "y must"},
      {"strokefont", kFontHead + "glyph 32 advance 3\n  0,0 1\n", 4, "expected a point"},
      {"strokefont", kFontHead + "glyph 32 advance 3\n   0,0\n", 4, "two spaces"},
      {"strokefont", kFontHead + "glyph 32 advance 3\n 0,0\n", 4, "two spaces"},
      {"strokefont", kFontHead + "glyph 32 advance 3\n\n", 5, "stop at 32"},
      {"strokefont", StrokeSource({}) + "glyph 255 advance 3\n", 226, "past the last code"},
      {"bitmapfont", "char 1\n", 1, "expected char 0"},
      {"bitmapfont", "# drawing\n\nchar 0 nul\n........\n.......\n", 5, "8 characters"},
      {"bitmapfont", "char 0\n........\n......o.\n", 3, "8 characters"},
      {"bitmapfont", "char 0\n........\n", 1, "1 of its 8 rows"},
      {"bitmapfont", "char 0\n" + std::string(72, '.') + "\n", 2, "8 characters"},
  };
  for (const Case& c : kCases) {
    // The std::string makes this compare the text; two const char pointers would be compared by
    // address.
    const std::string source = c.source + (c.kind == std::string("bitmapfont") ? "" : "# end\n");
    SCOPED_TRACE(source);
    const Run run = Compile(c.kind, source);
    EXPECT_EQ(run.status, 1);
    // rfind with position 0 can match only at the very start, so this is a test for a prefix: the
    // compiler must write the source's path and the line before anything else.
    EXPECT_EQ(run.errors.rfind(SourcePath() + ":" + std::to_string(c.line) + ": ", 0), 0u)
        << run.errors;
    EXPECT_NE(run.errors.find(c.says), std::string::npos) << run.errors;
    EXPECT_FALSE(run.output) << "a failed compile left a file";
  }
}

TEST_F(AssetCompiler, StrokeLinesBecomeAMoveAndDraws) {
  // The character keys become int codes, '.' being 46. Every source line is one stroke: its first
  // point becomes a move and each further point a draw.
  const Run run = Compile("strokefont", StrokeSource({
                                            {'.', "  2,8\n"},
                                            {'A', "  0,8 2,-2 4,8\n  1,4 3,4\n"},
                                        }));
  ASSERT_EQ(run.status, 0) << run.errors;
  ASSERT_TRUE(run.output);
  const std::optional<StrokeFont> font = ParseStrokeFontFile(*run.output);
  ASSERT_TRUE(font);
  EXPECT_EQ(font->top, -2);
  EXPECT_EQ(font->descent, 8);
  struct Step {
    bool draw;
    int x, y;
  };
  const auto path = [&](unsigned char code) {
    std::vector<Step> steps;
    for (const StrokeCommand& c : font->Find(code)->commands) steps.push_back({c.draw, c.x, c.y});
    return steps;
  };
  const auto same = [](const std::vector<Step>& a, const std::vector<Step>& b) {
    // The form of std::equal with both ends gives false for paths of different lengths, so neither
    // a missing nor an extra command slips through.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](Step p, Step q) { return p.draw == q.draw && p.x == q.x && p.y == q.y; });
  };
  // A stroke of a single point still gets a draw, to the point it moved to, so the dot leaves a
  // mark.
  EXPECT_TRUE(same(path('.'), {{false, 2, 8}, {true, 2, 8}}));
  EXPECT_TRUE(
      same(path('A'), {{false, 0, 8}, {true, 2, -2}, {true, 4, 8}, {false, 1, 4}, {true, 3, 4}}));
  // 'B' was given no strokes, so it must not have picked up those of 'A' before it.
  EXPECT_TRUE(path('B').empty());
}

TEST_F(AssetCompiler, BitmapRowsPutTheLeftmostPixelInBit7) {
  const Run run =
      Compile("bitmapfont",
              BitmapSource({{65,
                             "X.......\n.X......\n..X.....\n...X....\n....X...\n.....X..\n......X."
                             "\n.......X\n"}}));
  ASSERT_EQ(run.status, 0) << run.errors;
  ASSERT_TRUE(run.output);
  const std::string cpp(run.output->begin(), run.output->end());
  EXPECT_EQ(cpp.rfind("// Generated from", 0), 0u);
  // Row r has its X in column r, so its byte is 0x80 >> r: the first row gives 0x80 and the last
  // 0x01. A mirrored bit order would give the same eight bytes in reverse.
  EXPECT_NE(cpp.find("{0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01},  // 65\n"),
            std::string::npos);
}

}  // namespace
