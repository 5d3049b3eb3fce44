// Loader of the stroked font file LITT.CHR: checks every field, reading the bytes one by one,
// and hands back the metrics and glyphs only when the whole file is well formed.
#include "platform/formats/fontfile.h"

#include <algorithm>
#include <cstddef>

#include "platform/formats/littleendian.h"

namespace {

constexpr size_t kHeaderSize = 24;
// Table strides as the file packs them, independent of how the compiler lays out StrokeGlyph and
// StrokeCommand.
constexpr size_t kGlyphSize = 6;
constexpr size_t kCommandSize = 3;

// Signed metrics and coordinates are stored in two's complement, so byte 0xFE reads as -2.
int8_t S8(uint8_t byte) {
  return static_cast<int8_t>(byte);
}

}  // namespace

std::optional<StrokeFont> ParseStrokeFontFile(std::span<const uint8_t> bytes) {
  // Has to come first: the fixed-offset reads below reach up to byte 23 and do no bounds check of
  // their own.
  if (bytes.size() < kHeaderSize) return std::nullopt;
  if (!std::equal(kStrokeFontMagic.begin(), kStrokeFontMagic.end(), bytes.begin())) {
    return std::nullopt;
  }
  if (ReadU16(bytes, 4) != kStrokeFontVersion) return std::nullopt;
  if (ReadU16(bytes, 6) != kHeaderSize) return std::nullopt;
  if (ReadU32(bytes, 8) != bytes.size()) return std::nullopt;
  const size_t firstCode = ReadU16(bytes, 12);
  const size_t glyphCount = ReadU16(bytes, 14);
  // Keeps each code within one byte: first code 32 with 224 glyphs ends at 255 and passes, 225
  // glyphs fail.
  if (glyphCount < 1 || glyphCount > 256 || firstCode + glyphCount > 256) return std::nullopt;

  StrokeFont font;
  font.firstCode = static_cast<int>(firstCode);
  font.top = S8(bytes[16]);
  font.cap = S8(bytes[17]);
  font.base = S8(bytes[18]);
  font.descent = S8(bytes[19]);
  if (font.top > font.cap || font.cap > font.base || font.base > font.descent) {
    return std::nullopt;
  }
  // The sizes stay far below 2^64, so the sum cannot wrap.
  const uint64_t commandCount = ReadU32(bytes, 20);
  const size_t commandsAt = kHeaderSize + kGlyphSize * glyphCount;
  // An exact match, so trailing bytes are refused too: 2 glyphs and 5 commands need 24 + 12 + 15 =
  // 51 bytes. From here on both tables are known to lie inside the buffer.
  if (bytes.size() != commandsAt + kCommandSize * commandCount) return std::nullopt;

  // Every command is checked, used by a glyph or not.
  for (size_t i = 0; i < commandCount; ++i) {
    if (bytes[commandsAt + kCommandSize * i] > 1) return std::nullopt;
  }
  font.glyphs.resize(glyphCount);
  for (size_t g = 0; g < glyphCount; ++g) {
    const size_t at = kHeaderSize + kGlyphSize * g;
    if (bytes[at + 1] != 0) return std::nullopt;
    const size_t first = ReadU16(bytes, at + 2);
    const size_t count = ReadU16(bytes, at + 4);
    // Runs may overlap or leave commands unused; an empty run may start right at the table's end.
    if (first + count > commandCount) return std::nullopt;
    StrokeGlyph& glyph = font.glyphs[g];
    glyph.advance = bytes[at];
    glyph.commands.reserve(count);
    for (size_t i = first; i < first + count; ++i) {
      const size_t c = commandsAt + kCommandSize * i;
      glyph.commands.push_back(StrokeCommand{bytes[c] == 1, S8(bytes[c + 1]), S8(bytes[c + 2])});
    }
    // DrawStrokeText starts each glyph with its pen at pixel (0, 0) of the surface, so a leading
    // draw would pull a line from that corner. A glyph without commands, such as a blank, only
    // advances.
    if (!glyph.commands.empty() && glyph.commands.front().draw) return std::nullopt;
  }
  return font;
}

std::vector<uint8_t> EncodeStrokeFontFile(const StrokeFont& font) {
  size_t commandCount = 0;
  for (const StrokeGlyph& glyph : font.glyphs) commandCount += glyph.commands.size();
  std::vector<uint8_t> out(kStrokeFontMagic.begin(), kStrokeFontMagic.end());
  PutU16(out, kStrokeFontVersion);
  PutU16(out, 24);  // header size
  PutU32(out, 0);   // file size, set below
  PutU16(out, static_cast<unsigned>(font.firstCode));
  PutU16(out, static_cast<unsigned>(font.glyphs.size()));
  PutU8(out, static_cast<uint8_t>(font.top));
  PutU8(out, static_cast<uint8_t>(font.cap));
  PutU8(out, static_cast<uint8_t>(font.base));
  PutU8(out, static_cast<uint8_t>(font.descent));
  PutU32(out, static_cast<uint32_t>(commandCount));
  // Running index into the shared command table: glyphs with 3, 0 and 4 commands get first indexes
  // 0, 3 and 3.
  size_t first = 0;
  for (const StrokeGlyph& glyph : font.glyphs) {
    PutU8(out, glyph.advance);
    PutU8(out, 0);
    PutU16(out, static_cast<unsigned>(first));
    PutU16(out, static_cast<unsigned>(glyph.commands.size()));
    first += glyph.commands.size();
  }
  // Same glyph order as the table above, which the first indexes rely on.
  for (const StrokeGlyph& glyph : font.glyphs) {
    for (const StrokeCommand& command : glyph.commands) {
      PutU8(out, command.draw ? 1 : 0);
      PutU8(out, static_cast<uint8_t>(command.x));
      PutU8(out, static_cast<uint8_t>(command.y));
    }
  }
  // Only now is the length final; the loader compares this field with the real byte count.
  WriteU32(out, 8, static_cast<uint32_t>(out.size()));
  return out;
}
