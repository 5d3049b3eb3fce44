// The stroked font file LITT.CHR: the small font's metrics and its glyphs as pen strokes,
// the loader that checks every field of the file before the kernel uses any of it, and the
// writer that tools/ makes the file with.
//
// Layout (version 1, all numbers little-endian):
//   offset size  field
//   0      4     magic "EBSF"
//   4      2     version, 1
//   6      2     header size, 24 (bytes before the glyph table)
//   8      4     file size, the whole file in bytes
//   12     2     first character code
//   14     2     glyph count, 1 to 256; first code + count is at most 256
//   16     1     top: y of the line that OutTextXY's y names (signed)
//   17     1     cap: y of the tops of the capitals (signed)
//   18     1     base: y of the baseline (signed)
//   19     1     descent: y of the lowest descender (signed); top <= cap <= base <= descent
//   20     4     command count, all glyphs together
//   24     6×n   glyphs: advance (8 bits), 0 (8 bits), first command, command count (16 bits each)
//   ...    3×m   commands: op (0: move to, 1: draw to), x, y (signed 8 bits each)
// Design coordinates run right and down from the glyph's origin on the top line. A glyph's
// commands lie inside the command table, and a glyph that draws starts with a move.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// One pen movement: lift the pen and go to (x, y), or draw a line to it.
struct StrokeCommand {
  bool draw = false;  // true: draw a line from the pen's place; false: move there
  int8_t x = 0;       // design units right of the glyph's origin
  int8_t y = 0;       // design units below the top line
};

// One character of a stroked font.
struct StrokeGlyph {
  uint8_t advance = 0;                  // how far the next character starts, in design units
  std::vector<StrokeCommand> commands;  // the pen's path
};

// A whole stroked font.
struct StrokeFont {
  int firstCode = 0;                // code of glyphs[0]
  int8_t top = 0;                   // the line OutTextXY's y names
  int8_t cap = 0;                   // tops of the capitals
  int8_t base = 0;                  // the baseline
  int8_t descent = 0;               // bottom of the descenders
  std::vector<StrokeGlyph> glyphs;  // codes firstCode, firstCode + 1, ...

  // The glyph of a character code, or nullptr where the font has none.
  const StrokeGlyph* Find(unsigned char code) const {
    const int index = code - firstCode;
    return (index >= 0 && index < static_cast<int>(glyphs.size())) ? &glyphs[index] : nullptr;
  }
};

constexpr std::array<uint8_t, 4> kStrokeFontMagic = {'E', 'B', 'S', 'F'};  // first four bytes
constexpr uint16_t kStrokeFontVersion = 1;                                 // the version read here

// The font a file holds, or nothing when any field is missing, short or out of range.
std::optional<StrokeFont> ParseStrokeFontFile(std::span<const uint8_t> bytes);

// The file bytes of Font (at most 256 glyphs, 65535 commands in all); ParseStrokeFontFile reads
// them back.
std::vector<uint8_t> EncodeStrokeFontFile(const StrokeFont& font);
