// Tests of the hosts' command line: the table-driven parser on a small table of its own, the
// manual page's parts made from it, and both programs' --version, --help, --manual-roff and
// refusals as separate processes.
#include "hosts/kit/options/options.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "hosts/kit/options/manual.h"
#include "tests/testkit/files.h"
#include "tests/testkit/process.h"

namespace {

// A table with a flag, an option with a value that it checks, and at most two operands.
struct Seen {
  bool loud = false;
  std::string size;
  std::vector<std::string> operands;
};

CommandLine Table(Seen& seen) {
  CommandLine line;
  line.program = "prog";
  line.operands = "[NAME]...";
  line.summary = "Does a thing.";
  line.sections = {{"EXIT_STATUS", "Exit status:", "", {{"0", "done"}, {"2", "a bad line"}}}};
  line.options = {
      {"--loud", "", "say more",
       [&](const std::string&) -> std::optional<std::string> {
         seen.loud = true;
         return std::nullopt;
       }},
      {"--size", "N", "how big\nin whole units",
       [&](const std::string& value) -> std::optional<std::string> {
         if (value == "huge") return "--size cannot be '" + value + "'";
         seen.size = value;
         return std::nullopt;
       }},
  };
  line.operand = [&](const std::string& arg) -> std::optional<std::string> {
    if (seen.operands.size() == 2) return "too many names ('" + arg + "')";
    seen.operands.push_back(arg);
    return std::nullopt;
  };
  line.done = [&]() -> std::optional<std::string> {
    if (seen.size == "0" && seen.loud) return "--loud needs a size";
    return std::nullopt;
  };
  return line;
}

struct Parsed {
  std::optional<int> exit;
  std::string out, err;
  Seen seen;
};

Parsed Parse(std::vector<const char*> args) {
  args.insert(args.begin(), "prog");
  Parsed parsed;
  std::ostringstream out, err;
  parsed.exit =
      ReadCommandLine(Table(parsed.seen), static_cast<int>(args.size()), args.data(), out, err);
  parsed.out = out.str();
  parsed.err = err.str();
  return parsed;
}

TEST(CommandLineTest, AcceptedLinesReachTheTable) {
  struct Case {
    std::vector<const char*> args;
    bool loud;
    std::string size;
    std::vector<std::string> operands;
  };
  const Case kCases[] = {
      {{}, false, "", {}},
      {{"--loud", "a"}, true, "", {"a"}},
      {{"a", "--size", "3", "b"}, false, "3", {"a", "b"}},
      {{"--size=4"}, false, "4", {}},
      {{"--size="}, false, "", {}},
      {{"--size", "--loud"}, false, "--loud", {}},  // a value may look like an option
      {{"--loud", "--loud"}, true, "", {}},         // a flag may be repeated
      {{"-", "--", "--loud"}, false, "", {"-", "--loud"}},
  };
  for (const Case& c : kCases) {
    const Parsed parsed = Parse(c.args);
    const std::string where = ::testing::PrintToString(c.args);
    EXPECT_FALSE(parsed.exit) << where << parsed.err;
    EXPECT_EQ(parsed.seen.loud, c.loud) << where;
    EXPECT_EQ(parsed.seen.size, c.size) << where;
    EXPECT_EQ(parsed.seen.operands, c.operands) << where;
    EXPECT_EQ(parsed.out + parsed.err, "") << where;
  }
}

// Every refusal is one line naming what is wrong, then the usage line, and status 2.
TEST(CommandLineTest, RefusalsNameTheFaultAndShowTheUsage) {
  struct Case {
    std::vector<const char*> args;
    std::string line;
  };
  const Case kCases[] = {
      {{"--bogus"}, "prog: unknown option '--bogus'"},
      {{"--bogus=1"}, "prog: unknown option '--bogus'"},
      {{"-x"}, "prog: unknown option '-x'"},
      {{"--lou"}, "prog: unknown option '--lou'"},
      {{"--loud=yes"}, "prog: --loud takes no value"},
      {{"--size"}, "prog: --size needs a value (N)"},
      {{"--size", "huge"}, "prog: --size cannot be 'huge'"},
      {{"a", "b", "c"}, "prog: too many names ('c')"},
      {{"--loud", "--size", "0"}, "prog: --loud needs a size"},
      {{"--size", "1", "a", "--size=2"},
       "prog: --size is given twice ('1' and '2'); it takes one N"},
      {{"--size=", "--size", "3"}, "prog: --size is given twice ('' and '3'); it takes one N"},
  };
  for (const Case& c : kCases) {
    const Parsed parsed = Parse(c.args);
    const std::string where = ::testing::PrintToString(c.args);
    EXPECT_EQ(parsed.exit, kBadCommandLine) << where;
    EXPECT_EQ(parsed.err, c.line + "\nusage: prog [OPTION]... [NAME]...\n") << where;
    EXPECT_EQ(parsed.out, "") << where;
  }
}

// The shared takers: a name must not be empty; a number is digits only, no more of them than
// its largest value has, and within its range.
TEST(CommandLineTest, NameAndNumberTakers) {
  std::string name = "kept";
  EXPECT_EQ(StoreName(name)(""), std::optional<std::string>("an empty name is no file"));
  EXPECT_EQ(StoreName(name, "--out needs a file name")(""),
            std::optional<std::string>("--out needs a file name"));
  EXPECT_EQ(name, "kept");
  EXPECT_EQ(StoreName(name)("a b"), std::nullopt);
  EXPECT_EQ(name, "a b");

  struct Case {
    const char* text;
    long lo, hi;
    std::optional<long> want;
  };
  const Case kCases[] = {
      {"7", 1, 16, 7},
      {"01", 1, 16, 1},
      {"16", 1, 16, 16},
      {"0", 1, 16, {}},
      {"17", 1, 16, {}},
      {"007", 1, 16, {}},
      {"", 1, 16, {}},
      {"-1", 1, 16, {}},
      {"2.5", 1, 16, {}},
      {"x", 1, 16, {}},
      {" 3", 1, 16, {}},
      {"0", 0, 999999999, 0},
      {"999999999", 0, 999999999, 999999999},
      {"000000000", 0, 999999999, 0},
      {"1000000000", 0, 999999999, {}},
      {"0000000000", 0, 999999999, {}},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(WholeNumber(c.text, c.lo, c.hi), c.want) << "'" << c.text << "'";
    int out = -5;
    const std::optional<std::string> refusal = TakeNumber(out, c.lo, c.hi, "--n needs N")(c.text);
    if (c.want) {
      EXPECT_EQ(refusal, std::nullopt) << c.text;
      EXPECT_EQ(out, *c.want) << c.text;
    } else {
      EXPECT_EQ(refusal,
                std::optional<std::string>("--n needs N, not '" + std::string(c.text) + "'"));
      EXPECT_EQ(out, -5) << c.text;
    }
  }
}

TEST(CommandLineTest, OperandsRefusedWhenTheTableTakesNone) {
  Seen seen;
  CommandLine line = Table(seen);
  line.operand = nullptr;
  line.operands.clear();
  const char* args[] = {"prog", "stray"};
  std::ostringstream out, err;
  EXPECT_EQ(ReadCommandLine(line, 2, args, out, err), kBadCommandLine);
  EXPECT_EQ(err.str(), "prog: unexpected argument 'stray'\nusage: prog [OPTION]...\n");
}

TEST(CommandLineTest, HelpListsEveryOptionAndStopsReading) {
  const Parsed parsed = Parse({"--size", "2", "--help", "--bogus"});
  EXPECT_EQ(parsed.exit, 0);
  EXPECT_EQ(parsed.err, "");
  EXPECT_EQ(parsed.out,
            "usage: prog [OPTION]... [NAME]...\n"
            "Does a thing.\n"
            "\n"
            "Options:\n"
            "  --loud                say more\n"
            "  --size N              how big\n"
            "                        in whole units\n"
            "  -h, --help            show this help and exit\n"
            "  --version             show the program's name and version and exit\n"
            "  --manual-roff         write the parts of the manual page that this help is\n"
            "                        made from, as roff, and exit (the build makes the page\n"
            "                        with it)\n"
            "\n"
            "Exit status:\n"
            "  0                     done\n"
            "  2                     a bad line\n");
  EXPECT_EQ(Parse({"-h"}).out, parsed.out);
}

TEST(CommandLineTest, VersionIsTheProjectsVersion) {
  const Parsed parsed = Parse({"--version", "--bogus"});
  EXPECT_EQ(parsed.exit, 0);
  EXPECT_EQ(parsed.out, "prog " ENTRYBOX_PROJECT_VERSION "\n");
}

// Text reaches the formatter as text: what roff would read as an escape or a request is
// escaped, a hyphen is one (and stays one when the page is copied), a character beyond ASCII is
// named by its code point, and a line break is a space in the filled text.
TEST(ManualRoff, TextIsEscapedForTheFormatter) {
  const std::pair<std::string, std::string> kCases[] = {
      {"plain words", "plain words"},
      {"--trace -", "\\-\\-trace \\-"},
      {"Ctrl-C", "Ctrl\\-C"},
      {"a \\ b", "a \\e b"},
      {"\\fB", "\\efB"},
      {"two\nlines", "two lines"},
      {"caf\xC3\xA9 \xC3\xBC", "caf\\[u00E9] \\[u00FC]"},
      {"\xE2\x82\xAC 5", "\\[u20AC] 5"},
      {"\xF0\x9F\x98\x80", "\\[u1F600]"},
  };
  for (const auto& [text, roff] : kCases) EXPECT_EQ(RoffText(text), roff) << text;
}

// The parts of the page, each after the line naming it: the synopsis from the options and the
// operands, each option's help as a sentence (its lines joined) with what the manual adds, the
// built-in options, the rules of the parser, and each section with its items or its table; a
// line of text that starts with what roff reads as a request is kept text.
TEST(ManualRoff, TheTableMakesTheSynopsisOptionsAndSections) {
  Seen seen;
  CommandLine line = Table(seen);
  line.options[1].manual = "A second\nline.\n\nAnd a paragraph.";
  line.sections.push_back({"MORE", "More:", "lower start", {{"code N [SCAN]", ".dot first"}}});
  line.sections.push_back({"TABLE", "", "", {}, {{"k", "value"}, {"'", "1"}, {".", "22"}}});
  const std::string roff = ManualRoff(line);
  const std::string kParts[] = {
      "@SYNOPSIS@\n"
      ".B prog\n"
      ".RB [ \\-\\-loud ]\n"
      ".RB [ \\-\\-size\n"
      ".IR N ]\n"
      ".RI [ NAME ]...\n"
      ".br\n"
      ".B prog\n"
      ".BR \\-\\-help \" | \" \\-\\-version \" | \" \\-\\-manual\\-roff\n",
      "@OPTIONS@\n"
      ".TP\n"
      "\\fB\\-\\-loud\\fR\n"
      "Say more.\n"
      ".TP\n"
      "\\fB\\-\\-size\\fR \\fIN\\fR\n"
      "How big in whole units. A second line.\n"
      ".IP\n"
      "And a paragraph.\n"
      ".TP\n"
      "\\fB\\-h\\fR, \\fB\\-\\-help\\fR\n"
      "Show this help and exit.\n"
      ".TP\n"
      "\\fB\\-\\-version\\fR\n"
      "Show the program's name and version and exit.\n"
      ".TP\n"
      "\\fB\\-\\-manual\\-roff\\fR\n"
      "Write the parts of the manual page that this help is made from, as roff, and exit (the "
      "build makes the page with it).\n"
      ".PP\n"
      "An option's value may also follow an equals sign (\\-\\-size=N); an option with a value is "
      "given at most once, a second one is refused rather than taken in place of the first. "
      "After \\-\\- every argument is taken as NAME, even one that starts with \\-. Anything "
      "the command line cannot take ends prog with one line naming it, the usage line and exit "
      "status 2.\n",
      "@EXIT_STATUS@\n"
      ".TP\n"
      "\\fB0\\fR\n"
      "Done.\n"
      ".TP\n"
      "\\fB2\\fR\n"
      "A bad line.\n",
      "@MORE@\n"
      ".PP\n"
      "Lower start\n"
      ".TP\n"
      "\\fBcode\\fR \\fIN\\fR [\\fISCAN\\fR]\n"
      "\\&.dot first.\n",
      "@TABLE@\n"
      ".PP\n"
      ".nf\n"
      ".ta 3n\n"
      "\\fBk\\fR\t\\fBvalue\\fR\n"
      "\\&'\t1\n"
      "\\&.\t22\n"
      ".fi\n"
      ".DT\n",
  };
  std::string whole;
  for (const std::string& part : kParts) whole += part;
  EXPECT_EQ(roff, whole);
  // The table is the manual page's alone; the other section is in the help as well.
  const std::string help = HelpText(line);
  EXPECT_NE(help.find("\nMore: lower start\n  code N [SCAN]         .dot first\n"),
            std::string::npos)
      << help;
  EXPECT_EQ(help.find("value"), std::string::npos) << help;
}

// The help's texts are wrapped at spaces to its width, keeping the lines they break themselves.
TEST(CommandLineTest, HelpTextsAreWrappedToTheirWidth) {
  EXPECT_EQ(WrapText("one two three four", 9),
            (std::vector<std::string>{"one two", "three", "four"}));
  EXPECT_EQ(WrapText("kept\nbreak here", 20), (std::vector<std::string>{"kept", "break here"}));
  EXPECT_EQ(WrapText("a unbreakably-long-word b", 6),
            (std::vector<std::string>{"a", "unbreakably-long-word", "b"}));
  EXPECT_EQ(WrapText("", 10), std::vector<std::string>{""});
  Seen seen;
  CommandLine line = Table(seen);
  line.options[0].help = std::string(100, 'x') + " " + std::string(40, 'y') + " z";
  const std::string help = HelpText(line);
  EXPECT_NE(help.find("  --loud                " + std::string(100, 'x') + "\n" +
                      std::string(24, ' ') + std::string(40, 'y') + " z\n"),
            std::string::npos)
      << help;
}

// ---- Both programs, as processes ----------------------------------------------------------

// Runs the build's Program with Args in an empty folder of its own.
Ran Start(const std::string& program, const std::vector<std::string>& args) {
  ScratchDir dir("options");
  return RunIn(dir.Path(), ENTRYBOX_BUILD_DIR "/" + program, args);
}

struct ProgramCase {
  const char* program;
  std::vector<std::string> helpMentions;  // besides the usage line and --version
  std::vector<std::string> manualParts;   // what --manual-roff writes after the options
  std::vector<std::string> stray;         // arguments of which the last is one too many
  const char* strayNamed;
};

void PrintTo(const ProgramCase& c, std::ostream* os) {
  *os << c.program;
}

class ProgramsTest : public testing::TestWithParam<ProgramCase> {};

TEST_P(ProgramsTest, VersionHelpAndRefusals) {
  const ProgramCase& c = GetParam();
  const std::string usage = std::string("usage: ") + c.program + " [OPTION]...";

  const Ran version = Start(c.program, {"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, std::string(c.program) + " " ENTRYBOX_PROJECT_VERSION "\n");
  EXPECT_EQ(version.err, "");

  const Ran help = Start(c.program, {"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind(usage, 0), 0u) << help.out;
  // The mentions as the help says them, wherever its lines break.
  std::string flowing;
  for (const char ch : help.out) {
    if (ch != ' ' && ch != '\n') {
      flowing += ch;
    } else if (!flowing.empty() && flowing.back() != ' ') {
      flowing += ' ';
    }
  }
  for (const std::string& mention : c.helpMentions) {
    EXPECT_NE(flowing.find(mention), std::string::npos) << mention;
  }

  const Ran manual = Start(c.program, {"--manual-roff"});
  EXPECT_EQ(manual.status, 0);
  EXPECT_EQ(manual.err, "");
  std::vector<std::string> parts;
  for (size_t at = 0; at < manual.out.size(); at = manual.out.find('\n', at) + 1) {
    if (manual.out[at] == '@')
      parts.push_back(manual.out.substr(at, manual.out.find('\n', at) - at));
  }
  std::vector<std::string> expected = {"@SYNOPSIS@", "@OPTIONS@"};
  expected.insert(expected.end(), c.manualParts.begin(), c.manualParts.end());
  EXPECT_EQ(parts, expected);

  const Ran unknown = Start(c.program, {"--bogus"});
  EXPECT_EQ(unknown.status, 2);
  EXPECT_EQ(unknown.out, "");
  EXPECT_EQ(unknown.err.rfind(std::string(c.program) + ": unknown option '--bogus'\n" + usage, 0),
            0u)
      << unknown.err;

  const Ran stray = Start(c.program, c.stray);
  EXPECT_EQ(stray.status, 2);
  EXPECT_NE(stray.err.find(c.strayNamed), std::string::npos) << stray.err;
  EXPECT_NE(stray.err.find(usage), std::string::npos) << stray.err;
}

INSTANTIATE_TEST_SUITE_P(
    Hosts, ProgramsTest,
    testing::Values(ProgramCase{"entrybox",
                                {"Alt+Enter", "Ctrl+Pause", "Exit status", "255"},
                                {"@KEYS@", "@EXIT_STATUS@"},
                                {"extra"},
                                "'extra'"},
                    ProgramCase{"entrybox-play",
                                {"--trace FILE", "--final FILE.png", "--heap BYTES", "type TEXT",
                                 "key NAME", "code N", "wait MS", "snap FILE.png", "124",
                                 "--shots DIR", "keys before the first wait are flushed"},
                                {"@SCRIPT_COMMANDS@", "@KEY_TABLE@", "@EXIT_STATUS@"},
                                {"a.play", "b.play"},
                                "'b.play'"}),
    [](const testing::TestParamInfo<ProgramCase>& info) {
      std::string name = info.param.program;
      for (char& ch : name) {
        if (ch == '-') ch = '_';
      }
      return name;
    });

// The window's scale is a whole number from 1 to 16; anything else is refused before a window
// opens.
TEST(WindowOptions, ScaleOutsideOneToSixteenIsRefused) {
  for (const char* value : {"0", "17", "x", "2.5", "-1", "", "007"}) {
    const Ran run = Start("entrybox", {"--scale", value});
    EXPECT_EQ(run.status, 2) << value;
    EXPECT_EQ(
        run.err.rfind(std::string("entrybox: --scale needs a whole number from 1 to 16, not '") +
                          value + "'\n",
                      0),
        0u)
        << run.err;
  }
}

}  // namespace
