// A host's command line, read through a table: each host declares its options (with or without
// a value), its operands and the text around them, and the parser does the rest: --help
// generated from the table, --version, and for anything it cannot take one line naming it, the
// usage line and exit status 2.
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

struct Option {
  std::string name;   // "--trace"
  std::string value;  // what the value is called in the help ("FILE"); empty: a flag
  std::string help;   // what it does; lines after the first are indented under it
  TakeText take;      // called with the value (with "" for a flag)
};

struct CommandLine {
  std::string program;   // "entrybox-play"
  std::string operands;  // after the options in the usage line ("SCRIPT"); empty: none taken
  std::string summary;   // below the usage line in the help
  std::vector<Option> options;
  TakeText operand;      // called for each operand in order; unset when none are taken
  std::string epilogue;  // after the options in the help
  std::function<std::optional<std::string>()> done;  // checks what is missing once all is read
};

// The version CMake's project gives.
const char* ProgramVersion();

// "usage: PROGRAM [OPTION]... OPERANDS"
std::string UsageLine(const CommandLine& line);

// The whole --help text.
std::string HelpText(const CommandLine& line);

// Reads Argv (Argc entries, the program's name first). Nothing when the program should go on;
// else the status to exit with: 0 after --help or --version (written to Out), 2 after a
// refusal (one line naming the fault and the usage line written to Err). --name=value is the
// same as --name value; an option with a value is given at most once (a flag may be repeated);
// after "--" every argument is an operand; "-" alone is an operand.
std::optional<int> ReadCommandLine(const CommandLine& line, int argc, const char* const* argv,
                                   std::ostream& out, std::ostream& err);
