// Compiles the stroked font's text source: `font NAME`, `metrics top T cap C base B descent D`,
// then glyphs 32 to 254 in order, each a `glyph N advance A` line and its stroke lines, each
// stroke line a polyline of `x,y` points indented by two spaces.
#include "tools/strokesource.h"

#include <string>
#include <utility>

#include "platform/formats/fontfile.h"
#include "tools/sourcetext.h"

namespace {

constexpr int kFirstCode = 32;
constexpr int kLastCode = 254;
constexpr int kMinAdvance = 2, kMaxAdvance = 6;
// Glyphs are drawn at 5/3 scale into 9-pixel cells, so x stays within 0 to 4.
constexpr int kMinX = 0, kMaxX = 4;

struct Metrics {
  long top = 0, cap = 0, base = 0, descent = 0;
};

Metrics ParseMetrics(const std::vector<std::string_view>& words, int n) {
  static const char* const kNames[] = {"metrics", "top", "cap", "base", "descent"};
  bool shaped = words.size() == 9 && words[0] == kNames[0];
  for (int i = 1; shaped && i < 5; ++i) shaped = words[2 * i - 1] == kNames[i];
  if (!shaped) throw SourceError(n, "expected 'metrics top T cap C base B descent D'");
  Metrics m;
  m.top = ExpectNumber(words[2], -128, 127, "top", n);
  m.cap = ExpectNumber(words[4], -128, 127, "cap", n);
  m.base = ExpectNumber(words[6], -128, 127, "base", n);
  m.descent = ExpectNumber(words[8], -128, 127, "descent", n);
  if (!(m.top <= m.cap && m.cap <= m.base && m.base <= m.descent)) {
    throw SourceError(n, "the metrics must keep top <= cap <= base <= descent");
  }
  return m;
}

// The code and advance of a `glyph N advance A [# comment]` line.
StrokeGlyph ParseGlyphHeader(std::string_view text, int expectedCode, int n) {
  const std::vector<std::string_view> words = Words(text.substr(0, text.find('#')));
  if (words.size() != 4 || words[0] != "glyph" || words[2] != "advance") {
    throw SourceError(n, "expected 'glyph N advance A'");
  }
  const long code = ExpectNumber(words[1], 0, 255, "the character code", n);
  if (expectedCode > kLastCode) {
    throw SourceError(n, "glyph " + std::to_string(code) + " is past the last code, 254");
  }
  if (code != expectedCode) {
    throw SourceError(
        n, "expected glyph " + std::to_string(expectedCode) + ", found " + std::to_string(code));
  }
  StrokeGlyph glyph;
  glyph.advance =
      static_cast<uint8_t>(ExpectNumber(words[3], kMinAdvance, kMaxAdvance, "the advance", n));
  return glyph;
}

// Appends the commands of one stroke line: a move to its first point, a draw to each of the
// others; a lone point is a dot, a move and a draw to the same place.
void ParseStroke(std::string_view text, const Metrics& m, int n,
                 std::vector<StrokeCommand>& commands) {
  const std::vector<std::string_view> points = Words(text);
  for (size_t i = 0; i < points.size(); ++i) {
    const size_t comma = points[i].find(',');
    if (comma == std::string_view::npos) {
      throw SourceError(n, "expected a point 'x,y', not '" + std::string(points[i]) + "'");
    }
    const long x = ExpectNumber(points[i].substr(0, comma), kMinX, kMaxX, "x", n);
    const long y = ExpectNumber(points[i].substr(comma + 1), m.top, m.descent, "y", n);
    const auto add = [&](bool draw) {
      commands.push_back({draw, static_cast<int8_t>(x), static_cast<int8_t>(y)});
    };
    add(i > 0);
    if (points.size() == 1) add(true);
  }
}

}  // namespace

std::vector<uint8_t> CompileStrokeSource(std::string_view source) {
  const std::vector<SourceLine> lines = SplitLines(source);
  bool haveFont = false, haveMetrics = false;
  Metrics metrics;
  std::vector<StrokeGlyph> glyphs;
  size_t commandCount = 0;  // all glyphs together

  for (const SourceLine& line : lines) {
    if (IsBlankOrComment(line.text)) continue;
    const int n = line.number;
    const std::string_view text = line.text;
    if (text[0] == ' ' || text[0] == '\t') {
      if (text.size() < 3 || text.substr(0, 2) != "  " || text[2] == ' ' || text[2] == '\t') {
        throw SourceError(n, "stroke lines are indented by exactly two spaces");
      }
      if (glyphs.empty()) throw SourceError(n, "a stroke line before the first glyph");
      std::vector<StrokeCommand>& commands = glyphs.back().commands;
      const size_t before = commands.size();
      ParseStroke(text, metrics, n, commands);
      commandCount += commands.size() - before;
      if (commandCount > 0xFFFF) throw SourceError(n, "more than 65535 commands in all");
      continue;
    }
    const std::vector<std::string_view> words = Words(text);
    if (words[0] == "font") {
      if (haveFont) throw SourceError(n, "a second font line");
      if (words.size() < 2) throw SourceError(n, "expected 'font NAME'");
      haveFont = true;
    } else if (words[0] == "metrics") {
      if (!haveFont) throw SourceError(n, "the font line comes first");
      if (haveMetrics) throw SourceError(n, "a second metrics line");
      metrics = ParseMetrics(words, n);
      haveMetrics = true;
    } else if (words[0] == "glyph") {
      if (!haveMetrics) throw SourceError(n, "the font and metrics lines come before the glyphs");
      glyphs.push_back(ParseGlyphHeader(text, kFirstCode + static_cast<int>(glyphs.size()), n));
    } else {
      throw SourceError(n, "expected 'font', 'metrics', 'glyph' or an indented stroke line");
    }
  }
  const int end = lines.empty() ? 1 : lines.back().number;
  if (!haveFont) throw SourceError(end, "no font line");
  if (!haveMetrics) throw SourceError(end, "no metrics line");
  const int glyphCount = kLastCode - kFirstCode + 1;
  if (glyphs.empty()) throw SourceError(end, "no glyphs; they run from 32 to 254");
  if (static_cast<int>(glyphs.size()) != glyphCount) {
    throw SourceError(end, "the glyphs stop at " + std::to_string(kFirstCode + glyphs.size() - 1) +
                               "; they run from 32 to 254");
  }

  StrokeFont font;
  font.firstCode = kFirstCode;
  font.top = static_cast<int8_t>(metrics.top);
  font.cap = static_cast<int8_t>(metrics.cap);
  font.base = static_cast<int8_t>(metrics.base);
  font.descent = static_cast<int8_t>(metrics.descent);
  font.glyphs = std::move(glyphs);
  return EncodeStrokeFontFile(font);
}
