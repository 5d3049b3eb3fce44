// Reads the 8x8 font's drawing: for each code 0 to 255 in order, a `char N [name]` line and
// eight rows of eight 'X' (ink) or '.' (blank); writes it out as a C++ table.
#include "tools/bitmapsource.h"

#include <cstdio>

#include "tools/sourcetext.h"

namespace {

// A name fit for a // comment: printable ASCII without '\' (which could join the next line)
// or '?' (which could form a trigraph).
std::string CommentSafe(std::string_view name) {
  std::string safe;
  for (const char c : name) safe += (c >= ' ' && c <= '~' && c != '\\' && c != '?') ? c : '_';
  return safe;
}

}  // namespace

BitmapFont ParseBitmapSource(std::string_view source) {
  const std::vector<SourceLine> lines = SplitLines(source);
  BitmapFont font;
  int code = 0;  // the next glyph expected
  size_t i = 0;
  while (i < lines.size()) {
    const SourceLine& line = lines[i++];
    if (IsBlankOrComment(line.text)) continue;
    const int n = line.number;
    const std::vector<std::string_view> words = Words(line.text);
    if (words[0] != "char" || words.size() < 2) throw SourceError(n, "expected 'char N [name]'");
    const long found = ExpectNumber(words[1], 0, 255, "the character code", n);
    if (code > 255) throw SourceError(n, "a glyph past code 255");
    if (found != code) {
      throw SourceError(
          n, "expected char " + std::to_string(code) + ", found " + std::to_string(found));
    }
    const size_t nameAt = static_cast<size_t>(words[1].data() - line.text.data()) + words[1].size();
    const size_t nameStart = line.text.find_first_not_of(" \t", nameAt);
    if (nameStart != std::string_view::npos) font.names[code] = line.text.substr(nameStart);
    for (int row = 0; row < 8; ++row) {
      if (i == lines.size()) {
        throw SourceError(n, "char " + std::to_string(code) + " stops after " +
                                 std::to_string(row) + " of its 8 rows");
      }
      const SourceLine& rowLine = lines[i++];
      const std::string_view text = rowLine.text;
      if (text.size() != 8 || text.find_first_not_of(".X") != std::string_view::npos) {
        throw SourceError(rowLine.number, "a row is 8 characters, each 'X' or '.'");
      }
      uint8_t bits = 0;
      for (int x = 0; x < 8; ++x) {
        if (text[x] == 'X') bits |= static_cast<uint8_t>(0x80 >> x);
      }
      font.rows[code][row] = bits;
    }
    ++code;
  }
  if (code != 256) {
    throw SourceError(
        lines.empty() ? 1 : lines.back().number,
        "the glyphs stop before char " + std::to_string(code) + "; they run from 0 to 255");
  }
  return font;
}

std::string BitmapFontCpp(const BitmapFont& font, std::string_view sourceName) {
  std::string out;
  out += "// Generated from " + CommentSafe(sourceName) +
         " by entrybox-assetc: the built-in 8x8 font.\n";
  out += "// Do not edit; change the drawing and rebuild.\n";
  out += "#include \"platform/font8x8.h\"\n\n";
  out += "const unsigned char kFont8x8[256][8] = {\n";
  // Each line is appended piece by piece: g++ 12 at -O2 takes "literal" + std::string&& for a
  // copy that may overlap itself (-Wrestrict).
  for (int code = 0; code < 256; ++code) {
    out += "    {";
    for (int row = 0; row < 8; ++row) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "0x%02X", font.rows[code][row]);
      if (row) out += ", ";
      out += hex;
    }
    out += "},  // ";
    out += std::to_string(code);
    if (!font.names[code].empty()) {
      out += " ";
      out += CommentSafe(font.names[code]);
    }
    out += "\n";
  }
  out += "};\n";
  return out;
}
