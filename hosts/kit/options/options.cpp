// The table-driven command line shared by the hosts: parsing, the generated help, --version.
#include "hosts/kit/options/options.h"

#include <algorithm>
#include <map>
#include <ostream>
#include <sstream>

#include "hosts/kit/options/manual.h"

#ifndef ENTRYBOX_VERSION
#error "ENTRYBOX_VERSION comes from the build (the project's version)"
#endif

namespace {

// Where the help's texts start, and its longest line.
constexpr size_t kHelpColumn = 24;
constexpr size_t kHelpWidth = 79;

// The name as the help lists it: "--trace FILE".
std::string Shown(const Option& option) {
  return option.value.empty() ? option.name : option.name + " " + option.value;
}

// Text wrapped to Width, each line after the first indented by Indent.
void Wrap(std::ostringstream& out, const std::string& text, size_t width, size_t indent) {
  const std::vector<std::string> lines = WrapText(text, width);
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) out << std::string(indent, ' ');
    out << lines[i] << "\n";
  }
}

// A head of up to 22 characters shares its line with the help, which leaves at least two spaces
// between them. "--trace FILE" makes a head of 14, padded by 10 to column 24; a head of 23 gets a
// line of its own.
void Entry(std::ostringstream& text, const std::string& shown, const std::string& help) {
  std::string head = "  " + shown;
  if (head.size() + 2 > kHelpColumn) {
    text << head << "\n" << std::string(kHelpColumn, ' ');
  } else {
    text << head << std::string(kHelpColumn - head.size(), ' ');
  }
  // Wrap does not indent the first line, so both branches above must leave the output at column
  // 24. The text itself gets 79 - 24 = 55 characters a line.
  Wrap(text, help, kHelpWidth - kHelpColumn, kHelpColumn);
}

void Paragraph(std::ostringstream& text, const std::string& paragraph) {
  // WrapText gives one empty line for no text, so without this test an absent summary or outro
  // would print a blank line.
  if (!paragraph.empty()) Wrap(text, paragraph, kHelpWidth, 0);
}

// Only an exact name matches, and the built-in options are not searched. The pointer leads into
// the line's own table, so it is good only while that table is unchanged.
const Option* Find(const CommandLine& line, const std::string& name) {
  const auto found = std::find_if(line.options.begin(), line.options.end(),
                                  [&](const Option& option) { return option.name == name; });
  return found == line.options.end() ? nullptr : &*found;
}

}  // namespace

std::vector<std::string> WrapText(const std::string& text, size_t width) {
  std::vector<std::string> lines;
  std::istringstream given(text);
  for (std::string line; std::getline(given, line);) {
    std::string wrapped;
    std::istringstream words(line);
    for (std::string word; words >> word;) {
      // The 1 is the space before the word. With nothing gathered yet the word is taken whatever
      // its length, so an overlong one does not push an empty line before it.
      if (!wrapped.empty() && wrapped.size() + 1 + word.size() > width) {
        lines.push_back(wrapped);
        wrapped.clear();
      }
      wrapped += (wrapped.empty() ? "" : " ") + word;
    }
    // Pushed even when empty, so that a blank line in the text stays one.
    lines.push_back(wrapped);
  }
  if (lines.empty()) lines.emplace_back();
  return lines;
}

// These have no taker: ReadCommandLine answers them itself before it looks in the table, and the
// entries serve as descriptions.
std::vector<Option> BuiltInOptions() {
  return {{"-h, --help", "", "show this help and exit", nullptr},
          {"--version", "", "show the program's name and version and exit", nullptr},
          {"--manual-roff", "",
           "write the parts of the manual page that this help is made from, as roff, and exit "
           "(the build makes the page with it)",
           nullptr}};
}

// The taker keeps a reference, so the field must outlive every command line that holds it.
TakeText StoreIn(std::string& field) {
  return [&field](const std::string& value) -> std::optional<std::string> {
    field = value;
    return std::nullopt;
  };
}

TakeText Raise(bool& flag) {
  return [&flag](const std::string&) -> std::optional<std::string> {
    flag = true;
    return std::nullopt;
  };
}

TakeText StoreName(std::string& field, std::string refusal) {
  return [&field,
          refusal = std::move(refusal)](const std::string& value) -> std::optional<std::string> {
    // Reached by "--name=" or an empty argument; the field keeps what it held.
    if (value.empty()) return refusal;
    field = value;
    return std::nullopt;
  };
}

std::optional<long> WholeNumber(const std::string& text, long lo, long hi) {
  // Leading zeros count towards the length: with Hi 100, "007" is 7 but "0007" is refused.
  if (text.empty() || text.size() > std::to_string(hi).size()) return std::nullopt;
  long number = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    number = number * 10 + (c - '0');
  }
  if (number < lo || number > hi) return std::nullopt;
  return number;
}

const char* ProgramVersion() {
  return ENTRYBOX_VERSION;
}

std::string UsageLine(const CommandLine& line) {
  std::string usage = "usage: " + line.program + " [OPTION]...";
  if (!line.operands.empty()) usage += " " + line.operands;
  return usage;
}

std::string HelpText(const CommandLine& line) {
  std::ostringstream text;
  text << UsageLine(line) << "\n";
  Paragraph(text, line.summary);
  text << "\nOptions:\n";
  for (const Option& option : line.options) Entry(text, Shown(option), option.help);
  for (const Option& option : BuiltInOptions()) Entry(text, Shown(option), option.help);
  for (const HelpSection& section : line.sections) {
    if (!section.table.empty()) continue;  // the manual page's alone
    text << "\n";
    Paragraph(text, section.heading + (section.intro.empty() ? "" : " " + section.intro));
    for (const HelpItem& item : section.items) Entry(text, item.term, item.help);
    Paragraph(text, section.outro);
  }
  return text.str();
}

// Arguments are handled in order and the first refusal ends the reading, so the takers called
// before it have already stored their values.
std::optional<int> ReadCommandLine(const CommandLine& line, int argc, const char* const* argv,
                                   std::ostream& out, std::ostream& err) {
  const auto refuse = [&](const std::string& message) {
    err << line.program << ": " << message << "\n" << UsageLine(line) << "\n";
    return std::optional<int>(kBadCommandLine);
  };
  const auto operand = [&](const std::string& arg) -> std::optional<std::string> {
    if (!line.operand) return "unexpected argument '" + arg + "'";
    return line.operand(arg);
  };
  bool optionsEnd = false;
  // The value each option with one was given, so that a second one is refused rather than
  // silently taking its place.
  std::map<std::string, std::string> given;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // The empty test must come before arg[0] is looked at; an empty argument is an operand.
    if (optionsEnd || arg == "-" || arg.empty() || arg[0] != '-') {
      if (const auto error = operand(arg)) return refuse(*error);
      continue;
    }
    if (arg == "--") {
      optionsEnd = true;
      continue;
    }
    // Answered as soon as it is reached: later arguments go unread and done is not called, but an
    // earlier fault has already been refused.
    if (arg == "-h" || arg == "--help") {
      out << HelpText(line);
      return 0;
    }
    if (arg == "--version") {
      out << line.program << " " << ProgramVersion() << "\n";
      return 0;
    }
    if (arg == "--manual-roff") {
      out << ManualRoff(line);
      return 0;
    }
    const size_t equals = arg.find('=');
    // Split at the first '=', so "--trace=a=b" gives the value "a=b". Without one, find returns
    // npos and substr takes the whole argument.
    const std::string name = arg.substr(0, equals);
    const Option* option = arg.starts_with("--") ? Find(line, name) : nullptr;
    if (!option) return refuse("unknown option '" + name + "'");
    std::string value;
    if (option->value.empty()) {
      if (equals != std::string::npos) return refuse(name + " takes no value");
    } else if (equals != std::string::npos) {
      value = arg.substr(equals + 1);
    } else if (i + 1 < argc) {
      // The next argument is the value whatever it looks like, even "--" or "--help".
      value = argv[++i];
    } else {
      return refuse(name + " needs a value (" + option->value + ")");
    }
    if (!option->value.empty()) {
      // emplace leaves an existing entry alone, so the message can show both values. This comes
      // before the taker, so a repeated option does not overwrite the first value.
      const auto [earlier, first] = given.emplace(name, value);
      if (!first) {
        return refuse(name + " is given twice ('" + earlier->second + "' and '" + value +
                      "'); it takes one " + option->value);
      }
    }
    if (const auto error = option->take(value)) return refuse(*error);
  }
  if (line.done) {
    // Runs only once every argument has been accepted, so it can judge options and operands
    // together.
    if (const auto error = line.done()) return refuse(*error);
  }
  return std::nullopt;
}
