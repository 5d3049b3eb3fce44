// The manual page's parts that a command line's table makes, written as roff for the man macros.
#include "hosts/kit/options/manual.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <sstream>
#include <vector>

namespace {

// A text line of the page. One that starts with '.' or "'" would be read as a request, and one
// that starts with '@' as the name of a part: "\&" in front keeps it text.
std::string Line(const std::string& text) {
  const bool guarded = !text.empty() && (text[0] == '.' || text[0] == '\'' || text[0] == '@');
  return (guarded ? "\\&" : "") + text + "\n";
}

// Help as a sentence of the page: its first letter a capital, a full stop at its end.
std::string Sentence(std::string help) {
  if (help.empty()) return help;
  if (help[0] >= 'a' && help[0] <= 'z') help[0] = static_cast<char>(help[0] - 'a' + 'A');
  if (std::string_view(".:?!").find(help.back()) == std::string_view::npos) help += '.';
  return help;
}

// Text cut into its paragraphs, where "\n\n" parts them.
std::vector<std::string> Paragraphs(const std::string& text) {
  std::vector<std::string> paragraphs;
  for (size_t at = 0; at < text.size();) {
    const size_t end = std::min(text.find("\n\n", at), text.size());
    if (end > at) paragraphs.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  return paragraphs;
}

// A word of a synopsis or a term that stands for what the user gives: "FILE", "N", "FILE.png".
bool Metavariable(std::string_view word) {
  const size_t dot = word.find('.');
  const std::string_view name = word.substr(0, dot);
  if (name.empty() || name[0] < 'A' || name[0] > 'Z') return false;
  return std::all_of(name.begin(), name.end(),
                     [](char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); });
}

// A term as the page shows it: what is typed in bold, what stands for what is given in
// italics, brackets, commas and an ellipsis around them in roman ("code N [SCAN]").
std::string Term(const std::string& term) {
  std::istringstream words(term);
  std::string shown;
  for (std::string word; words >> word;) {
    size_t begin = 0;
    while (begin < word.size() && word[begin] == '[') ++begin;
    size_t end = word.size();
    for (bool more = true; more && end > begin;) {
      more = false;
      if (end - begin > 3 && word.compare(end - 3, 3, "...") == 0) {
        end -= 3;
        more = true;
      } else if (word[end - 1] == ']' || word[end - 1] == ',') {
        --end;
        more = true;
      }
    }
    const std::string core = word.substr(begin, end - begin);
    if (!shown.empty()) shown += ' ';
    shown += word.substr(0, begin);
    shown += (Metavariable(core) ? "\\fI" : "\\fB") + RoffText(core) + "\\fR";
    shown += word.substr(end);
  }
  return shown;
}

// Paragraphs at the level of the section, each starting with a capital.
void Text(std::ostringstream& roff, const std::string& text) {
  for (std::string paragraph : Paragraphs(text)) {
    if (paragraph[0] >= 'a' && paragraph[0] <= 'z') {
      paragraph[0] = static_cast<char>(paragraph[0] - 'a' + 'A');
    }
    roff << ".PP\n" << Line(RoffText(paragraph));
  }
}

// A tagged paragraph: the term, then Help as a sentence with Manual after it.
void Item(std::ostringstream& roff, const std::string& term, const std::string& help,
          const std::string& manual) {
  roff << ".TP\n" << Line(Term(term));
  std::vector<std::string> paragraphs = Paragraphs(manual);
  std::string first = Sentence(help);
  if (!paragraphs.empty()) {
    first += (first.empty() ? "" : " ") + paragraphs.front();
    paragraphs.erase(paragraphs.begin());
  }
  roff << Line(RoffText(first));
  for (const std::string& paragraph : paragraphs) roff << ".IP\n" << Line(RoffText(paragraph));
}

// A table in columns at tab stops, wide enough for the widest cell of each and two spaces.
void Table(std::ostringstream& roff, const std::vector<std::vector<std::string>>& rows) {
  std::vector<size_t> widths;
  for (const auto& row : rows) {
    widths.resize(std::max(widths.size(), row.size()));
    for (size_t i = 0; i < row.size(); ++i) widths[i] = std::max(widths[i], row[i].size());
  }
  roff << ".PP\n.nf\n.ta";
  size_t stop = 0;
  for (size_t i = 0; i + 1 < widths.size(); ++i) {
    stop += widths[i] + 2;
    roff << " " << stop << "n";
  }
  roff << "\n";
  for (size_t r = 0; r < rows.size(); ++r) {
    std::string line;
    for (size_t i = 0; i < rows[r].size(); ++i) {
      if (i > 0) line += '\t';
      line += r == 0 ? "\\fB" + RoffText(rows[r][i]) + "\\fR" : RoffText(rows[r][i]);
    }
    roff << Line(line);
  }
  roff << ".fi\n.DT\n";
}

void Synopsis(std::ostringstream& roff, const CommandLine& line) {
  const std::string program = RoffText(line.program);
  roff << "@SYNOPSIS@\n.B " << program << "\n";
  for (const Option& option : line.options) {
    if (option.value.empty()) {
      roff << ".RB [ " << RoffText(option.name) << " ]\n";
    } else {
      roff << ".RB [ " << RoffText(option.name) << "\n.IR " << RoffText(option.value) << " ]\n";
    }
  }
  std::istringstream operands(line.operands);
  for (std::string operand; operands >> operand;) {
    const bool optional = operand.starts_with('[');
    const size_t close = operand.find(']');
    if (optional && close != std::string::npos) {
      roff << ".RI [ " << RoffText(operand.substr(1, close - 1)) << " "
           << RoffText(operand.substr(close)) << "\n";
    } else {
      roff << ".I " << RoffText(operand) << "\n";
    }
  }
  // Then each option that ends the run at once: "--help | --version | ...".
  roff << ".br\n.B " << program << "\n.BR";
  const std::vector<Option> builtIn = BuiltInOptions();
  for (size_t i = 0; i < builtIn.size(); ++i) {
    const std::string& name = builtIn[i].name;
    roff << (i > 0 ? " \" | \" " : " ") << RoffText(name.substr(name.rfind(' ') + 1));
  }
  roff << "\n";
}

// The options, the built-in ones after the table's, then the rules the parser keeps.
void Options(std::ostringstream& roff, const CommandLine& line) {
  roff << "@OPTIONS@\n";
  for (const Option& option : line.options) {
    Item(roff, option.value.empty() ? option.name : option.name + " " + option.value, option.help,
         option.manual);
  }
  for (const Option& option : BuiltInOptions()) Item(roff, option.name, option.help, "");
  const auto valued = std::find_if(line.options.begin(), line.options.end(),
                                   [](const Option& option) { return !option.value.empty(); });
  std::string rules;
  if (valued != line.options.end()) {
    rules = "An option's value may also follow an equals sign (" + valued->name + "=" +
            valued->value + "); an option with a value is given at most once, a second one is " +
            "refused rather than taken in place of the first. ";
  }
  if (line.operand) {
    std::string operand = line.operands;
    std::erase_if(operand, [](char c) { return c == '[' || c == ']' || c == '.'; });
    rules += "After -- every argument is taken as " + operand + ", even one that starts with -. ";
  }
  rules += "Anything the command line cannot take ends " + line.program +
           " with one line naming it, the usage line and exit status " +
           std::to_string(kBadCommandLine) + ".";
  Text(roff, rules);
}

}  // namespace

std::string RoffText(std::string_view text) {
  std::string roff;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0xC0 && byte < 0xF8) {
      // A character beyond ASCII, in UTF-8, as groff's escape for its code point.
      const size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : 2;
      uint32_t code = byte & (0x7F >> length);
      size_t n = 1;
      for (; n < length && i + n < text.size(); ++n) {
        code = code << 6 | (static_cast<unsigned char>(text[i + n]) & 0x3F);
      }
      char escape[16];
      std::snprintf(escape, sizeof escape, "\\[u%04X]", static_cast<unsigned>(code));
      roff += escape;
      i += n - 1;
    } else if (c == '\\') {
      roff += "\\e";
    } else if (c == '-') {
      roff += "\\-";
    } else if (c == '\n') {
      roff += ' ';
    } else {
      roff += c;
    }
  }
  return roff;
}

std::string ManualRoff(const CommandLine& line) {
  std::ostringstream roff;
  Synopsis(roff, line);
  Options(roff, line);
  for (const HelpSection& section : line.sections) {
    roff << "@" << section.part << "@\n";
    Text(roff, section.intro);
    if (!section.table.empty()) Table(roff, section.table);
    for (const HelpItem& item : section.items) Item(roff, item.term, item.help, item.manual);
    Text(roff, section.outro);
  }
  return roff.str();
}
