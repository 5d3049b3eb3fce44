// The script parser: a line at a time, over bytes in memory or from a file as it is read.
#include "hosts/kit/script/script.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>

#include "hosts/kit/keyboard/keynames.h"
#include "hosts/kit/keyboard/pckeys.h"

namespace {

constexpr size_t kMaxQuoted = 40;  // longest piece of a line quoted back in a message

// A message ending in a piece of the line, quoted and cut short when it is long.
std::string Quoting(std::string_view message, std::string_view text) {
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
    if (value <= limit) value = value * 10 + static_cast<uint64_t>(c - '0');
  }
  return value <= limit ? value : limit + 1;
}

// A number of milliseconds with up to 3 decimals, in microseconds, for Command (wait, pace);
// or what is wrong with it.
struct Millis {
  uint64_t micros = 0;
  std::optional<std::string> fault;
};

Millis ParseMillis(std::string_view command, std::string_view arg) {
  const std::string usage = std::string(command) + " needs a number of milliseconds";
  const size_t point = arg.find('.');
  const std::optional<uint64_t> whole = ParseDigits(arg.substr(0, point), kScriptMaxWaitMillis);
  if (!whole) return {0, usage};
  uint64_t micros = *whole * 1000;
  if (point != std::string_view::npos) {
    const std::string_view fraction = arg.substr(point + 1);
    if (!ParseDigits(fraction, 999)) return {0, usage};
    if (fraction.size() > 3)
      return {0, std::string(command) + " takes at most 3 digits after the point"};
    uint64_t thousandths = 0;
    for (size_t i = 0; i < 3; ++i) {
      thousandths = thousandths * 10 + (i < fraction.size() ? fraction[i] - '0' : 0);
    }
    micros += thousandths;
  }
  if (micros > kScriptMaxWaitMillis * 1000) {
    return {0, std::string(command) + " must be at most 1000000000 milliseconds"};
  }
  return {micros, std::nullopt};
}

using Totals = ScriptLines::Totals;

// What is wrong with a snap's path, if anything: it is a file's name inside the snap folder, on
// every system the same, so it leaves the folder on none: it starts with no '/' or '\\' (a
// root, or Windows's \\server) and no drive ("C:foo" is the current folder of drive C), takes
// no step up with "..", separates its folders with '/' alone (a '\\' is one on Windows and part
// of a name elsewhere), and does not end at a folder.
std::optional<std::string> SnapPathFault(std::string_view path) {
  if (path.front() == '/' || path.front() == '\\') {
    return Quoting("snap takes a path inside the snap folder, not an absolute one: ", path);
  }
  const bool letter = (path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z');
  if (path.size() >= 2 && letter && path[1] == ':') {
    return Quoting("snap takes a path inside the snap folder, not one on a drive: ", path);
  }
  std::string_view last;
  bool backslash = false;
  for (std::string_view rest = path;;) {
    const size_t slash = rest.find_first_of("/\\");
    last = rest.substr(0, slash);
    if (last == "..") return Quoting("snap cannot climb out of the snap folder with '..': ", path);
    if (slash == std::string_view::npos) break;
    backslash |= rest[slash] == '\\';
    rest.remove_prefix(slash + 1);
  }
  if (backslash) return Quoting("snap separates its folders with '/', not '\\': ", path);
  if (last.empty() || last == ".") return Quoting("snap names a folder, not a file: ", path);
  return std::nullopt;
}

// What is wrong when Totals are beyond the script's limits.
std::optional<std::string> BeyondLimits(const Totals& totals) {
  if (totals.keys > kScriptMaxKeys) {
    return "a script may give at most " + std::to_string(kScriptMaxKeys) + " keys";
  }
  if (totals.micros > kScriptMaxTotalMillis * 1000) {
    return "a script may wait at most " + std::to_string(kScriptMaxTotalMillis) +
           " milliseconds in all";
  }
  return std::nullopt;
}

// One line's parse: appends its steps, or returns what is wrong with it.
class LineParser {
 public:
  LineParser(int line, uint64_t& paceMicros, Totals& totals, std::vector<ScriptStep>& steps)
      : line_(line), pace_(paceMicros), totals_(totals), steps_(steps) {}

  // Text: the line without its comment and the spaces around it, tabs made spaces.
  std::optional<std::string> Parse(std::string_view text) {
    const size_t space = text.find(' ');
    const std::string_view word = text.substr(0, space);
    const bool hasArg = space != std::string_view::npos;
    // Type's text starts after one space; the other commands' argument after all of them.
    const std::string_view textArg = hasArg ? text.substr(space + 1) : std::string_view();
    const std::string_view arg =
        textArg.substr(std::min(textArg.find_first_not_of(' '), textArg.size()));
    if (word == "type") return Type(textArg);
    if (word == "key") return Key(arg);
    if (word == "code") return Code(hasArg, arg);
    if (word == "wait") return Wait(arg);
    if (word == "pace") return Pace(arg);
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
    ++totals_.keys;
    ScriptStep step = Step(ScriptStep::Kind::kKey);
    step.code = key.code;
    step.scan = key.scan;
    steps_.push_back(step);
  }

  void AddWait(uint64_t micros) {
    totals_.micros += micros;
    ScriptStep step = Step(ScriptStep::Kind::kWait);
    step.micros = micros;
    steps_.push_back(step);
  }

  std::optional<std::string> Type(std::string_view text) {
    if (text.empty()) return "type needs text to type";
    for (size_t i = 0; i < text.size(); ++i) {
      const std::optional<PcKey> key = PcKeyForChar(static_cast<unsigned char>(text[i]));
      if (!key) return Quoting("type cannot type ", text.substr(i, 1));
      if (i > 0 && pace_ > 0) AddWait(pace_);
      AddKey(*key);
      if (BeyondLimits(totals_)) break;  // the caller reports it
    }
    return std::nullopt;
  }

  std::optional<std::string> Key(std::string_view name) {
    if (name.empty()) return "key needs a key name";
    const std::optional<std::vector<KeyAction>> actions = KeyActionsForName(name);
    if (!actions) return Quoting("unknown key ", name);
    bool entered = false;
    for (const KeyAction& action : *actions) {
      if (action.kind == KeyAction::Kind::kKey) {
        AddKey(action.key);
      } else if (action.kind == KeyAction::Kind::kBreak) {
        ++totals_.keys;
        steps_.push_back(Step(ScriptStep::Kind::kBreak));
      } else {
        continue;  // the window's own shortcuts never reach the PC
      }
      entered = true;
    }
    if (!entered) return Quoting("a PC keyboard enters nothing for ", name);
    return std::nullopt;
  }

  std::optional<std::string> Code(bool hasArg, std::string_view arg) {
    static constexpr const char* kUsage = "code needs a character code and an optional scan code";
    if (!hasArg) return kUsage;
    const size_t space = arg.find(' ');
    const std::string_view codeText = arg.substr(0, space);
    const std::optional<uint64_t> code = ParseDigits(codeText, 255);
    if (!code) return kUsage;
    if (*code > 255) return "code must be 0 to 255";
    uint64_t scan = 0;
    if (space != std::string_view::npos) {
      std::string_view scanText = arg.substr(space + 1);
      scanText.remove_prefix(std::min(scanText.find_first_not_of(' '), scanText.size()));
      if (scanText.find(' ') != std::string_view::npos) return "code takes at most two numbers";
      const std::optional<uint64_t> parsed = ParseDigits(scanText, 255);
      if (!parsed) return kUsage;
      if (*parsed > 255) return "scan code must be 0 to 255";
      scan = *parsed;
    }
    AddKey(PcKey{static_cast<uint8_t>(*code), static_cast<uint8_t>(scan)});
    return std::nullopt;
  }

  std::optional<std::string> Wait(std::string_view arg) {
    const Millis wait = ParseMillis("wait", arg);
    if (wait.fault) return wait.fault;
    AddWait(wait.micros);
    return std::nullopt;
  }

  std::optional<std::string> Pace(std::string_view arg) {
    const Millis pace = ParseMillis("pace", arg);
    if (pace.fault) return pace.fault;
    pace_ = pace.micros;
    return std::nullopt;
  }

  std::optional<std::string> Snap(std::string_view path) {
    if (path.empty()) return "snap needs a file name";
    if (const std::optional<std::string> fault = SnapPathFault(path)) return fault;
    ScriptStep step = Step(ScriptStep::Kind::kSnap);
    step.path = std::string(path);
    steps_.push_back(std::move(step));
    return std::nullopt;
  }

  int line_;
  uint64_t& pace_;  // the gap between the keys of a type command
  Totals& totals_;
  std::vector<ScriptStep>& steps_;
};

// What is wrong with the bytes of a line, if any is not printable ASCII.
std::optional<std::string> CheckPrintable(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if ((byte >= 32 && byte <= 126) || byte == '\t') continue;
    return std::string("byte 0x") + kHex[byte >> 4] + kHex[byte & 15] + " in column " +
           std::to_string(i + 1) + " is not printable ASCII";
  }
  return std::nullopt;
}

// The line as the commands read it: tabs made spaces, without a comment (from a '#' that starts
// the line or follows a space) and without the spaces before and after the rest.
std::string Cleaned(std::string_view text) {
  std::string line(text);
  for (char& c : line) {
    if (c == '\t') c = ' ';
  }
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '#' && (i == 0 || line[i - 1] == ' ')) {
      line.resize(i);
      break;
    }
  }
  while (!line.empty() && line.back() == ' ') line.pop_back();
  line.erase(0, line.find_first_not_of(' '));
  return line;
}

}  // namespace

std::optional<ScriptError> ScriptLines::Add(std::string_view text, std::vector<ScriptStep>& steps) {
  ++line_;
  if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
  std::optional<std::string> fault;
  if (text.size() > kScriptMaxLineBytes) {
    fault = "a line may be at most " + std::to_string(kScriptMaxLineBytes) + " bytes long";
  }
  if (!fault) fault = CheckPrintable(text);
  const std::string cleaned = fault ? std::string() : Cleaned(text);
  if (!fault && cleaned.empty()) return std::nullopt;
  const size_t before = steps.size();
  if (!fault) fault = LineParser(line_, pace_, totals_, steps).Parse(cleaned);
  if (!fault) fault = BeyondLimits(totals_);
  if (!fault) return std::nullopt;
  steps.resize(before);
  return ScriptError{line_, std::move(*fault)};
}

ParsedScript ParseScript(std::span<const uint8_t> bytes) {
  ParsedScript result;
  const std::string_view all(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  ScriptLines lines;
  for (size_t start = 0; start < all.size();) {
    const size_t end = all.find('\n', start);
    const std::string_view text =
        all.substr(start, end == std::string_view::npos ? all.npos : end - start);
    start = end == std::string_view::npos ? all.size() : end + 1;
    if (std::optional<ScriptError> fault = lines.Add(text, result.steps)) {
      result.steps.clear();
      result.error = std::move(fault);
      return result;
    }
  }
  return result;
}

std::optional<ScriptStep> StepList::Next() {
  if (next_ >= steps_.size()) return std::nullopt;
  return steps_[next_++];
}

std::optional<ScriptStep> ScriptReader::Next() {
  while (next_ >= pending_.size()) {
    pending_.clear();
    next_ = 0;
    std::string line;
    if (ended_ || !ReadLine(line)) return std::nullopt;
    if (std::optional<ScriptError> fault = lines_.Add(line, pending_)) {
      fault_ = std::move(fault);
      ended_ = true;
      return std::nullopt;
    }
  }
  return std::move(pending_[next_++]);
}

bool ScriptReader::ReadLine(std::string& line) {
  // Past the longest line and its "\r", what follows cannot make it valid again.
  constexpr size_t kKept = kScriptMaxLineBytes + 2;
  bool any = false;
  for (;;) {
    if (at_ == end_) {
      const ssize_t got = read(fd_, buffer_, sizeof buffer_);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) fault_ = ScriptError{0, std::strerror(errno)};
      if (got <= 0) {
        ended_ = true;
        return any && !fault_;
      }
      at_ = 0;
      end_ = static_cast<size_t>(got);
    }
    any = true;
    const char* from = buffer_ + at_;
    const char* stop = static_cast<const char*>(std::memchr(from, '\n', end_ - at_));
    const size_t length = (stop ? stop : buffer_ + end_) - from;
    line.append(from, std::min(length, kKept - std::min(kKept, line.size())));
    at_ += length;
    if (stop) {
      ++at_;
      return true;
    }
  }
}

std::string ScriptFaultLine(const std::string& name, const ScriptError& fault) {
  if (fault.line == 0) return "cannot read script '" + name + "': " + fault.message;
  return name + ":" + std::to_string(fault.line) + ": " + fault.message;
}
