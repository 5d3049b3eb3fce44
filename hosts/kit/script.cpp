// The headless runner's script parser: bytes in, steps or the first error out.
#include "hosts/kit/script.h"

#include <string_view>

#include "hosts/kit/pckeys.h"

namespace {

constexpr size_t kMaxQuoted = 40;  // longest piece of a line quoted back in a message

// A message ending in a piece of the line, quoted and cut short when it is long.
std::string Quoting(std::string_view message, std::string_view text) {
  // Text of exactly 40 bytes is quoted whole; from 41 bytes on, the first 40 are kept and "..."
  // goes before the closing quote.
  const bool cut = text.size() > kMaxQuoted;
  std::string out(message);
  out += '\'';
  out.append(text.substr(0, kMaxQuoted));
  out += cut ? "...'" : "'";
  return out;
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// A decimal number made of digits only; values above limit come back as limit + 1 so that
// long digit strings cannot overflow. Nothing when text is empty or has a non-digit.
std::optional<uint64_t> ParseDigits(std::string_view text, uint64_t limit) {
  if (text.empty()) return std::nullopt;
  uint64_t value = 0;
  for (char c : text) {
    if (!IsDigit(c)) return std::nullopt;
    // Once the value passes the limit it stops growing, but the loop still runs on to find a
    // non-digit. With limit 255, "9999" goes 9, 99, 999, then stays there and comes back as 256,
    // while "9999x" gives nothing.
    if (value <= limit) value = value * 10 + static_cast<uint64_t>(c - '0');
  }
  return value <= limit ? value : limit + 1;
}

// Folds ASCII letters only, by adding 32 ('A' 65 becomes 'a' 97), so the result doesn't depend on
// the locale.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// One line's parse: appends its steps, or returns what is wrong with it.
class LineParser {
 public:
  // Holds the caller's step list by reference. A command that fails halfway may leave steps in it,
  // which ParseScript then clears.
  LineParser(int line, std::vector<ScriptStep>& steps) : line_(line), steps_(steps) {}

  // Only the first space separates the command from its argument. Further spaces belong to the
  // argument, so "type  a" types a space and then an "a". Commands are matched in lower case only.
  std::optional<std::string> Parse(std::string_view text) {
    const size_t space = text.find(' ');
    const std::string_view word = text.substr(0, space);
    const bool has_arg = space != std::string_view::npos;
    const std::string_view arg = has_arg ? text.substr(space + 1) : std::string_view();
    // The word is empty when the line starts with a space, since blank lines don't get this far.
    if (word.empty()) return "a line must start with a command";
    if (word == "type") return Type(arg);
    if (word == "key") return Key(arg);
    if (word == "code") return Code(has_arg, arg);
    if (word == "wait") return Wait(arg);
    if (word == "snap") return Snap(arg);
    return Quoting("unknown command ", word);
  }

 private:
  ScriptStep Step(ScriptStep::Kind kind) const {
    ScriptStep step;
    step.kind = kind;
    step.line = line_;
    return step;
  }

  void AddKey(PcKey key) {
    ScriptStep step = Step(ScriptStep::Kind::kKey);
    step.code = key.code;
    step.scan = key.scan;
    steps_.push_back(step);
  }

  std::optional<std::string> Type(std::string_view text) {
    if (text.empty()) return "type needs text to type";
    // Keys are added as the text is read, so those before an untypable character are already in
    // the list when the fault is returned.
    for (char c : text) {
      const std::optional<PcKey> key = PcKeyForChar(static_cast<unsigned char>(c));
      if (!key) return Quoting("type cannot type ", std::string_view(&c, 1));
      AddKey(*key);
    }
    return std::nullopt;
  }

  std::optional<std::string> Key(std::string_view name) {
    if (name.empty()) return "key needs a key name";
    // Tested ahead of the key names because it yields a break step, which carries no code or scan.
    if (EqualsIgnoringCase(name, "Ctrl-Break")) {
      steps_.push_back(Step(ScriptStep::Kind::kBreak));
      return std::nullopt;
    }
    const std::optional<PcKey> key = PcKeyForName(name);
    if (!key) return Quoting("unknown key ", name);
    AddKey(*key);
    return std::nullopt;
  }

  std::optional<std::string> Code(bool has_arg, std::string_view arg) {
    static constexpr const char* kUsage = "code needs a character code and an optional scan code";
    if (!has_arg) return kUsage;
    const size_t space = arg.find(' ');
    const std::string_view code_text = arg.substr(0, space);
    const std::optional<uint64_t> code = ParseDigits(code_text, 255);
    if (!code) return kUsage;
    // ParseDigits reports anything above 255 as 256, so a number out of range gets its own
    // message, apart from text that is no number.
    if (*code > 255) return "code must be 0 to 255";
    uint64_t scan = 0;
    if (space != std::string_view::npos) {
      const std::string_view scan_text = arg.substr(space + 1);
      if (scan_text.find(' ') != std::string_view::npos) return "code takes at most two numbers";
      const std::optional<uint64_t> parsed = ParseDigits(scan_text, 255);
      if (!parsed) return kUsage;
      if (*parsed > 255) return "scan code must be 0 to 255";
      scan = *parsed;
    }
    // Both values have been checked to be at most 255, so the casts lose nothing. "code 13 28"
    // gives code 13 and scan 28; "code 13" gives scan 0.
    AddKey(PcKey{static_cast<uint8_t>(*code), static_cast<uint8_t>(scan)});
    return std::nullopt;
  }

  // Works in whole microseconds, with no floating point: "1.5" is 1 * 1000 plus 500, so 1500.
  // Digits are needed on both sides of a point, so ".5" and "5." are faults.
  std::optional<std::string> Wait(std::string_view arg) {
    static constexpr const char* kUsage = "wait needs a number of milliseconds";
    const size_t point = arg.find('.');
    const std::optional<uint64_t> whole = ParseDigits(arg.substr(0, point), kScriptMaxWaitMillis);
    if (!whole) return kUsage;
    uint64_t micros = *whole * 1000;
    if (point != std::string_view::npos) {
      const std::string_view fraction = arg.substr(point + 1);
      // Only checks that the fraction is all digits; its value is worked out below, where the
      // place of each digit counts.
      if (!ParseDigits(fraction, 999)) return kUsage;
      if (fraction.size() > 3) return "wait takes at most 3 digits after the point";
      uint64_t thousandths = 0;
      for (size_t i = 0; i < 3; ++i) {
        // Missing digits count as zeros, so "5" becomes 500 and "05" becomes 50.
        thousandths = thousandths * 10 + (i < fraction.size() ? fraction[i] - '0' : 0);
      }
      micros += thousandths;
    }
    // Compared after the fraction is added, so 1000000000 passes and 1000000000.001 doesn't.
    if (micros > kScriptMaxWaitMillis * 1000) return "wait must be at most 1000000000 milliseconds";
    ScriptStep step = Step(ScriptStep::Kind::kWait);
    step.micros = micros;
    steps_.push_back(step);
    return std::nullopt;
  }

  std::optional<std::string> Snap(std::string_view path) {
    if (path.empty()) return "snap needs a file name";
    ScriptStep step = Step(ScriptStep::Kind::kSnap);
    step.path = std::string(path);
    steps_.push_back(std::move(step));
    return std::nullopt;
  }

  int line_;
  std::vector<ScriptStep>& steps_;
};

// What is wrong with the bytes of a line, if any is not printable ASCII.
std::optional<std::string> CheckPrintable(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (size_t i = 0; i < text.size(); ++i) {
    // Unsigned, so that bytes from 128 up don't turn negative and index outside kHex below.
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte >= 32 && byte <= 126) continue;
    return std::string("byte 0x") + kHex[byte >> 4] + kHex[byte & 15] + " in column " +
           std::to_string(i + 1) + " is not printable ASCII";
  }
  return std::nullopt;
}

bool IsBlank(std::string_view text) {
  return text.find_first_not_of(' ') == std::string_view::npos;
}

}  // namespace

// Splits the bytes at line breaks and gives each line a LineParser of its own, all appending to
// the same list. A last line without a break is still read, and a break at the very end adds no
// further line.
ParsedScript ParseScript(std::span<const uint8_t> bytes) {
  ParsedScript result;
  const std::string_view all(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  size_t start = 0;
  int line = 0;
  while (start < all.size()) {
    ++line;
    const size_t end = all.find('\n', start);
    std::string_view text =
        all.substr(start, end == std::string_view::npos ? all.npos : end - start);
    start = end == std::string_view::npos ? all.size() : end + 1;
    // Must come before the byte check, which would report the "\r" as unprintable.
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);

    std::optional<std::string> fault = CheckPrintable(text);
    // Comments are skipped only after their bytes are checked. IsBlank is true for empty text, so
    // front() is never called on it.
    if (!fault && (IsBlank(text) || text.front() == '#')) continue;
    if (!fault) fault = LineParser(line, result.steps).Parse(text);
    if (fault) {
      // Drops the steps of earlier lines too, so a script with a fault gives no steps at all.
      result.steps.clear();
      result.error = ScriptError{line, std::move(*fault)};
      return result;
    }
  }
  return result;
}
