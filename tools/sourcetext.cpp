// Reading the asset text sources: splitting into numbered lines and words, strict numbers.
#include "tools/sourcetext.h"

#include <charconv>

// Cuts a text source into numbered lines, lines into words, and words into range-checked numbers.
// Lines and words are views into the caller's buffer, which must outlive them. ExpectNumber turns
// ParseNumber's nullopt into a SourceError that carries the line number.
std::vector<SourceLine> SplitLines(std::string_view source) {
  std::vector<SourceLine> lines;
  int number = 0;
  while (!source.empty()) {
    const size_t end = source.find('\n');
    std::string_view text = source.substr(0, end);
    // Without the npos case, end + 1 would wrap to 0 and the last line would be read again
    // forever.
    source = end == std::string_view::npos ? std::string_view() : source.substr(end + 1);
    // Leading blanks stay, since CompileStrokeSource tells stroke lines by their indent.
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
      text.remove_suffix(1);
    }
    lines.push_back(SourceLine{++number, text});
  }
  return lines;
}

bool IsBlankOrComment(std::string_view line) {
  const size_t first = line.find_first_not_of(" \t");
  return first == std::string_view::npos || line[first] == '#';
}

std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  size_t at = 0;
  while ((at = line.find_first_not_of(" \t", at)) != std::string_view::npos) {
    const size_t end = line.find_first_of(" \t", at);
    // For the last word end may be npos: substr clamps the length, and the next search finds
    // nothing.
    words.push_back(line.substr(at, end - at));
    at = end;
  }
  return words;
}

std::optional<long> ParseNumber(std::string_view text, long low, long high) {
  // from_chars takes a '-' but no '+', and stops at the first non-digit; both ends must match.
  long value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, fault] = std::from_chars(text.data(), end, value);
  // '12a' stops at the 'a', and a value too big for long sets fault.
  if (text.empty() || fault != std::errc() || stop != end) return std::nullopt;
  if (value < low || value > high) return std::nullopt;
  return value;
}

long ExpectNumber(std::string_view text, long low, long high, const char* what, int line) {
  const std::optional<long> value = ParseNumber(text, low, high);
  if (!value) {
    throw SourceError(line, std::string(what) + " must be a number from " + std::to_string(low) +
                                " to " + std::to_string(high) + ", not '" + std::string(text) +
                                "'");
  }
  return *value;
}
