// Tests of the hosts' command line: the table-driven parser on a small table of its own, and
// both programs' --version, --help and refusals as separate processes.
#include "hosts/kit/options/options.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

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
  line.epilogue = "Exit status: 0.\n";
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
            "\n"
            "Exit status: 0.\n");
  EXPECT_EQ(Parse({"-h"}).out, parsed.out);
}

TEST(CommandLineTest, VersionIsTheProjectsVersion) {
  const Parsed parsed = Parse({"--version", "--bogus"});
  EXPECT_EQ(parsed.exit, 0);
  EXPECT_EQ(parsed.out, "prog " ENTRYBOX_PROJECT_VERSION "\n");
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
  for (const std::string& mention : c.helpMentions) {
    EXPECT_NE(help.out.find(mention), std::string::npos) << mention;
  }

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
                                {"extra"},
                                "'extra'"},
                    ProgramCase{"entrybox-play",
                                {"--trace FILE", "--final FILE.png", "--heap BYTES", "type TEXT",
                                 "key NAME", "code N", "wait MS", "snap FILE.png", "124",
                                 "--shots DIR", "keys before the\nfirst wait are flushed"},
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
