// Tests of the runner's script parser: every command, the faults it names with their lines,
// comments, blank lines and line ends.
#include "hosts/kit/script.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/kit/pckeys.h"

namespace {

ParsedScript Parse(std::string_view text) {
  return ParseScript(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

using Kind = ScriptStep::Kind;

TEST(Script, SingleStepLines) {
  struct Case {
    const char* line;
    Kind kind;
    uint8_t code = 0, scan = 0;
    uint64_t micros = 0;
    const char* path = "";
  };
  const Case cases[] = {
      {"key Enter", Kind::kKey, 13, 0x1C},
      {"key pgup", Kind::kKey, 0, 0x49},
      {"key F12", Kind::kKey, 0, 0x86},
      {"key Ctrl-Break", Kind::kBreak},
      {"key CTRL-break", Kind::kBreak},
      {"type a", Kind::kKey, 'a', 0x1E},
      {"type ~", Kind::kKey, '~', 0x29},
      {"code 65", Kind::kKey, 65, 0},
      {"code 0 75", Kind::kKey, 0, 75},
      {"code 255 255", Kind::kKey, 255, 255},
      {"code 007 010", Kind::kKey, 7, 10},
      {"wait 0", Kind::kWait, 0, 0, 0},
      {"wait 250", Kind::kWait, 0, 0, 250000},
      {"wait 2.5", Kind::kWait, 0, 0, 2500},
      {"wait 1.25", Kind::kWait, 0, 0, 1250},
      {"wait 0.001", Kind::kWait, 0, 0, 1},
      {"wait 1000000000", Kind::kWait, 0, 0, 1000000000000},
      {"wait 1000000000.000", Kind::kWait, 0, 0, 1000000000000},
      {"snap out.png", Kind::kSnap, 0, 0, 0, "out.png"},
      {"snap shots/a b.png", Kind::kSnap, 0, 0, 0, "shots/a b.png"},
  };
  for (const Case& c : cases) {
    const ParsedScript parsed = Parse(c.line);
    ASSERT_FALSE(parsed.error) << c.line << ": " << parsed.error->message;
    ASSERT_EQ(parsed.steps.size(), 1u) << c.line;
    const ScriptStep& step = parsed.steps[0];
    EXPECT_EQ(step.kind, c.kind) << c.line;
    EXPECT_EQ(step.line, 1) << c.line;
    EXPECT_EQ(step.code, c.code) << c.line;
    EXPECT_EQ(step.scan, c.scan) << c.line;
    EXPECT_EQ(step.micros, c.micros) << c.line;
    EXPECT_EQ(step.path, c.path) << c.line;
  }
}

TEST(Script, BadLinesNameTheirLineAndFault) {
  struct Case {
    std::string line;
    const char* fragment;
  };
  const Case cases[] = {
      {"jump 3", "unknown command 'jump'"},
      {"Type x", "unknown command 'Type'"},
      {"typex", "unknown command 'typex'"},
      {" type x", "must start with a command"},
      {"type", "type needs text"},
      {"type ", "type needs text"},
      {"type a\tb", "byte 0x09 in column 7"},
      {"type caf\xC3\xA9", "byte 0xC3"},
      {std::string("type a\0b", 8), "byte 0x00"},
      {"# caf\xC3\xA9", "byte 0xC3"},
      {"type a\r\r", "byte 0x0D"},
      {"key", "key needs a key name"},
      {"key ", "key needs a key name"},
      {"key Foo", "unknown key 'Foo'"},
      {"key Enter ", "unknown key 'Enter '"},
      {"key  Enter", "unknown key ' Enter'"},
      {"code", "code needs a character code"},
      {"code ", "code needs a character code"},
      {"code 256", "code must be 0 to 255"},
      {"code 99999999999999999999999999", "code must be 0 to 255"},
      {"code 1 256", "scan code must be 0 to 255"},
      {"code -1", "code needs a character code"},
      {"code +1", "code needs a character code"},
      {"code 0x41", "code needs a character code"},
      {"code 1 ", "code needs a character code"},
      {"code 1  2", "at most two numbers"},
      {"code 1 2 3", "at most two numbers"},
      {"wait", "wait needs a number of milliseconds"},
      {"wait  5", "wait needs a number of milliseconds"},
      {"wait -1", "wait needs a number of milliseconds"},
      {"wait 1e3", "wait needs a number of milliseconds"},
      {"wait 2.", "wait needs a number of milliseconds"},
      {"wait .5", "wait needs a number of milliseconds"},
      {"wait 1.2.3", "wait needs a number of milliseconds"},
      {"wait 5 ", "wait needs a number of milliseconds"},
      {"wait 1.2345", "at most 3 digits after the point"},
      {"wait 1000000000.001", "at most 1000000000 milliseconds"},
      {"wait 99999999999999999999999999", "at most 1000000000 milliseconds"},
      {"snap", "snap needs a file name"},
      {"snap ", "snap needs a file name"},
  };
  for (const Case& c : cases) {
    const ParsedScript parsed = Parse("# a good start\ntype ok\n\n" + c.line + "\ntype more\n");
    ASSERT_TRUE(parsed.error) << c.line;
    EXPECT_EQ(parsed.error->line, 4) << c.line;
    EXPECT_NE(parsed.error->message.find(c.fragment), std::string::npos)
        << c.line << " gave: " << parsed.error->message;
    EXPECT_TRUE(parsed.steps.empty()) << c.line;
  }
}

TEST(Script, LongWordsAreCutInMessages) {
  const ParsedScript parsed = Parse("key " + std::string(500, 'x'));
  ASSERT_TRUE(parsed.error);
  EXPECT_LT(parsed.error->message.size(), 100u);
}

TEST(Script, TypeKeepsSpaces) {
  const ParsedScript parsed = Parse("type  Hi there ");
  ASSERT_FALSE(parsed.error);
  std::string typed;
  for (const ScriptStep& step : parsed.steps) {
    EXPECT_EQ(step.kind, Kind::kKey);
    EXPECT_EQ(step.scan, PcKeyForChar(step.code)->scan);
    typed += static_cast<char>(step.code);
  }
  EXPECT_EQ(typed, " Hi there ");
}

TEST(Script, SkipsCommentsAndBlankLinesAndCountsThem) {
  const ParsedScript parsed = Parse("# setup\n\n   \ntype ab\n#type no\nkey Esc\nwait 5");
  ASSERT_FALSE(parsed.error) << parsed.error->message;
  ASSERT_EQ(parsed.steps.size(), 4u);
  EXPECT_EQ(parsed.steps[0].line, 4);
  EXPECT_EQ(parsed.steps[1].line, 4);
  EXPECT_EQ(parsed.steps[2].line, 6);
  EXPECT_EQ(parsed.steps[2].code, 27);
  EXPECT_EQ(parsed.steps[3].line, 7);
  EXPECT_EQ(parsed.steps[3].micros, 5000u);
}

TEST(Script, CrlfLines) {
  const ParsedScript parsed = Parse("type a\r\n\r\n# note\r\nsnap shot.png\r\nwait 1\r\n");
  ASSERT_FALSE(parsed.error) << parsed.error->message;
  ASSERT_EQ(parsed.steps.size(), 3u);
  EXPECT_EQ(parsed.steps[0].code, 'a');
  EXPECT_EQ(parsed.steps[1].path, "shot.png");
  EXPECT_EQ(parsed.steps[1].line, 4);
  EXPECT_EQ(parsed.steps[2].micros, 1000u);
}

TEST(Script, EmptyScriptHasNoSteps) {
  for (const char* text : {"", "\n", "# only a comment\n", "\r\n"}) {
    const ParsedScript parsed = Parse(text);
    EXPECT_FALSE(parsed.error) << text;
    EXPECT_TRUE(parsed.steps.empty()) << text;
  }
}

}  // namespace
