// A host's command line, read through a table: each host declares its options (with or without
// a value), its operands and the lists after them (the keys it takes, its exit statuses, ...),
// and the parser does the rest: --help made from the table, --version, the table's parts of the
// manual page (--manual-roff, which the build runs: see manual.h), and for anything it cannot
// take one line naming it, the usage line and exit status 2.
#pragma once

#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

// The exit status for a command line that cannot be taken.
constexpr int kBadCommandLine = 2;

// Takes an option's value or an operand; returns an error message (without the program's
// name), or nothing when the text is accepted.
using TakeText = std::function<std::optional<std::string>(const std::string& text)>;

// The takers of the common kinds of option: the value stored in Field as it is, and a flag that
// sets Flag.
TakeText StoreIn(std::string& field);
TakeText Raise(bool& flag);
// A name (of a file or folder) stored in Field; an empty one is refused with Refusal.
TakeText StoreName(std::string& field, std::string refusal = "an empty name is no file");

// Text as a whole number from Lo to Hi (0 <= Lo <= Hi): decimal digits only, no more of them
// than Hi has; nothing when it is not one.
std::optional<long> WholeNumber(const std::string& text, long lo, long hi);
// A whole number from Lo to Hi stored in Out; anything else is refused with
// "NEEDS, not 'TEXT'".
template <typename Number>
TakeText TakeNumber(Number& out, long lo, long hi, std::string needs) {
  return [&out, lo, hi,
          needs = std::move(needs)](const std::string& text) -> std::optional<std::string> {
    const std::optional<long> number = WholeNumber(text, lo, hi);
    if (!number) return needs + ", not '" + text + "'";
    out = static_cast<Number>(*number);
    return std::nullopt;
  };
}

// The texts below are written as running text: the help wraps them to its width, and the
// manual page's formatter to its own. A "\n" in one breaks the line in the help; "\n\n" in a
// Manual text starts a new paragraph of the manual page.

struct Option {
  std::string name;         // "--trace"
  std::string value;        // what the value is called in the help ("FILE"); empty: a flag
  std::string help;         // what it does, in the help and the manual page
  TakeText take;            // called with the value (with "" for a flag)
  std::string manual = {};  // what the manual page says besides Help, after it
};

// One entry of a list after the options: a script command, a key, an exit status.
struct HelpItem {
  std::string term;         // "wait MS", "Alt+Enter", "124"
  std::string help;         // what it is, in the help and the manual page
  std::string manual = {};  // what the manual page says besides Help, after it
};

// A list after the options, with the text around it.
struct HelpSection {
  std::string part;     // its name in the manual page's template ("EXIT_STATUS": @EXIT_STATUS@)
  std::string heading;  // the help's words above it ("Exit status:"); the manual has its own
  std::string intro;    // before the list, in both: after Heading in the help, and a paragraph
                        // of its own in the manual (which starts it with a capital)
  std::vector<HelpItem> items;
  // Instead of the items: a table of the manual page alone, its first row the heading.
  std::vector<std::vector<std::string>> table = {};
  std::string outro = {};  // after the list, in both
};

struct CommandLine {
  std::string program;   // "entrybox-play"
  std::string operands;  // after the options in the usage line ("[SCRIPT]"); empty: none taken
  std::string summary;   // below the usage line in the help
  std::vector<Option> options;
  TakeText operand;                   // called for each operand in order; unset when none are taken
  std::vector<HelpSection> sections;  // after the options, in this order
  std::function<std::optional<std::string>()> done;  // checks what is missing once all is read
};

// The options every command line has besides its table, as the help lists them ("-h, --help",
// "--version", and "--manual-roff", with which the build makes the manual page).
std::vector<Option> BuiltInOptions();

// The version CMake's project gives.
const char* ProgramVersion();

// "usage: PROGRAM [OPTION]... OPERANDS"
std::string UsageLine(const CommandLine& line);

// Text broken into lines of at most Width characters at its spaces, its own line breaks kept
// (a word longer than Width alone on its line); one empty line for no text.
std::vector<std::string> WrapText(const std::string& text, size_t width);

// The whole --help text.
std::string HelpText(const CommandLine& line);

// Reads Argv (Argc entries, the program's name first). Nothing when the program should go on;
// else the status to exit with: 0 after --help, --version or --manual-roff (written to Out), 2
// after a refusal (one line naming the fault and the usage line written to Err). --name=value
// is the same as --name value; an option with a value is given at most once (a flag may be
// repeated); after "--" every argument is an operand; "-" alone is an operand.
std::optional<int> ReadCommandLine(const CommandLine& line, int argc, const char* const* argv,
                                   std::ostream& out, std::ostream& err);
