// Reading the asset text sources: lines with their numbers, words, strict decimal numbers,
// and the error every source compiler throws, naming the line it is about.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// A fault in a text source, on line `line` (1-based).
class SourceError : public std::runtime_error {
 public:
  SourceError(int line, const std::string& message) : std::runtime_error(message), line_(line) {}
  int Line() const { return line_; }

 private:
  int line_;
};

// One line of a source without its line end and trailing white space.
struct SourceLine {
  int number = 0;         // 1-based
  std::string_view text;  // points into the source given to SplitLines
};

// The lines of a source; a last line without a line end counts as a line.
std::vector<SourceLine> SplitLines(std::string_view source);

// True for a line that holds nothing or only a comment (first character other than a space
// is '#').
bool IsBlankOrComment(std::string_view line);

// The words of a line, split at spaces and tabs.
std::vector<std::string_view> Words(std::string_view line);

// A decimal number with an optional '-', nothing else; nothing when the text is not one or
// lies outside [low, high].
std::optional<long> ParseNumber(std::string_view text, long low, long high);

// A decimal number in [low, high], or a SourceError on `line` naming `what`.
long ExpectNumber(std::string_view text, long low, long high, const char* what, int line);
