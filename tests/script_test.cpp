// Tests of the script parser: every command, keys with modifiers, pace, the faults it names with
// their lines, comments, spacing, blank lines and line ends; the reader that parses a file as
// it reads it, against the whole parse; the player's end of a script, with the demo on the
// runner's clock; and the language's help against what the parser takes.
#include "hosts/kit/script/script.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "demo/demo.h"
#include "hosts/kit/keyboard/keynames.h"
#include "hosts/kit/keyboard/pckeys.h"
#include "hosts/kit/script/scripthelp.h"
#include "hosts/kit/script/scriptplayer.h"
#include "hosts/kit/system/files.h"
#include "tests/testkit/files.h"
#include "tests/testkit/playkit.h"

namespace {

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
      {"key a", Kind::kKey, 'a', 0x1E},
      {"key Shift-a", Kind::kKey, 'A', 0x1E},
      {"key Shift-3", Kind::kKey, '#', 0x04},
      {"key Ctrl-C", Kind::kKey, 3, 0x2E},
      {"key ctrl-c", Kind::kKey, 3, 0x2E},
      {"key Ctrl-[", Kind::kKey, 27, 0x1A},
      {"key Ctrl--", Kind::kKey, 31, 0x0C},
      {"key Ctrl-Enter", Kind::kKey, 10, 0x1C},
      {"key Ctrl-Backspace", Kind::kKey, 127, 0x0E},
      {"key Ctrl-Left", Kind::kKey, 0, 0x73},
      {"key Ctrl-PrintScreen", Kind::kKey, 0, 0x72},
      {"key Shift-Tab", Kind::kKey, 0, 0x0F},
      {"key Shift-F1", Kind::kKey, 0, 0x54},
      {"key Alt-X", Kind::kKey, 0, 0x2D},
      {"key Alt-1", Kind::kKey, 0, 0x78},
      {"key Alt-F4", Kind::kKey, 0, 0x6B},
      {"key Alt-Ctrl-X", Kind::kKey, 0, 0x2D},
      {"key Space", Kind::kKey, 32, 0x39},
      {"key Ctrl-Space", Kind::kKey, 32, 0x39},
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
      // Comments, trailing spaces, tabs, and spaces before an argument.
      {"wait 0 # start", Kind::kWait, 0, 0, 0},
      {"wait 5\t# start", Kind::kWait, 0, 0, 5000},
      {"wait 5 ", Kind::kWait, 0, 0, 5000},
      {"wait  5", Kind::kWait, 0, 0, 5000},
      {"wait\t5\t", Kind::kWait, 0, 0, 5000},
      {"key Enter ", Kind::kKey, 13, 0x1C},
      {"key  Enter", Kind::kKey, 13, 0x1C},
      {"key Esc #leave", Kind::kKey, 27, 0x01},
      {"type x # one key", Kind::kKey, 'x', 0x2D},
      {"type x  ", Kind::kKey, 'x', 0x2D},
      {"code 1 ", Kind::kKey, 1, 0},
      {"code 1  2", Kind::kKey, 1, 2},
      {"code 1\t2 # tabbed", Kind::kKey, 1, 2},
      {"snap a.png # the start", Kind::kSnap, 0, 0, 0, "a.png"},
      {"snap a#b.png", Kind::kSnap, 0, 0, 0, "a#b.png"},
      // Spaces and tabs before the command, as a tab counts as a space.
      {" type x", Kind::kKey, 'x', 0x2D},
      {"\t\tkey Enter", Kind::kKey, 13, 0x1C},
      {" \t wait 5", Kind::kWait, 0, 0, 5000},
      // The names people give keys beside the key table's.
      {"key Escape", Kind::kKey, 27, 0x01},
      {"key Control-C", Kind::kKey, 3, 0x2E},
      {"key Shift-ArrowLeft", Kind::kKey, 0, 0x4B},
      // Snap paths inside the snap folder.
      {"snap ./a.png", Kind::kSnap, 0, 0, 0, "./a.png"},
      {"snap a..b/..c.png", Kind::kSnap, 0, 0, 0, "a..b/..c.png"},
      {"snap .hidden", Kind::kSnap, 0, 0, 0, ".hidden"},
      {"snap 12:30.png", Kind::kSnap, 0, 0, 0, "12:30.png"},
  };
  for (const Case& c : cases) {
    const ParsedScript parsed = ParseText(c.line);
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
      {"type", "type needs text"},
      {"type ", "type needs text"},
      {"type caf\xC3\xA9", "byte 0xC3"},
      {std::string("type a\0b", 8), "byte 0x00"},
      {"# caf\xC3\xA9", "byte 0xC3"},
      {"type a\r\r", "byte 0x0D"},
      {"key", "key needs a key name"},
      {"key ", "key needs a key name"},
      {"key Foo", "unknown key 'Foo'"},
      {"key Ctrl-", "unknown key 'Ctrl-'"},
      {"key Ctrl-Ctrl-C", "unknown key 'Ctrl-Ctrl-C'"},
      {"key Shift", "unknown key 'Shift'"},
      {"key Hyper-C", "unknown key 'Hyper-C'"},
      {"key Ctrl-!", "unknown key 'Ctrl-!'"},
      {"key Ctrl-Up", "enters nothing for 'Ctrl-Up'"},
      {"key Alt-Esc", "enters nothing for 'Alt-Esc'"},
      {"key Break", "enters nothing for 'Break'"},
      {"key PrintScreen", "enters nothing for 'PrintScreen'"},
      {"key Shift-Insert", "enters nothing for 'Shift-Insert'"},
      {"key Alt-Enter", "enters nothing for 'Alt-Enter'"},
      {"key # a comment", "key needs a key name"},
      {"code", "code needs a character code"},
      {"code ", "code needs a character code"},
      {"code 256", "code must be 0 to 255"},
      {"code 99999999999999999999999999", "code must be 0 to 255"},
      {"code 1 256", "scan code must be 0 to 255"},
      {"code -1", "code needs a character code"},
      {"code +1", "code needs a character code"},
      {"code 0x41", "code needs a character code"},
      {"code 1 2 3", "at most two numbers"},
      {"wait", "wait needs a number of milliseconds"},
      {"wait -1", "wait needs a number of milliseconds"},
      {"wait 1e3", "wait needs a number of milliseconds"},
      {"wait 2.", "wait needs a number of milliseconds"},
      {"wait .5", "wait needs a number of milliseconds"},
      {"wait 1.2.3", "wait needs a number of milliseconds"},
      {"wait 1.2345", "at most 3 digits after the point"},
      {"wait 1000000000.001", "at most 1000000000 milliseconds"},
      {"wait 99999999999999999999999999", "at most 1000000000 milliseconds"},
      {"pace", "pace needs a number of milliseconds"},
      {"pace -5", "pace needs a number of milliseconds"},
      {"pace 1.2345", "pace takes at most 3 digits"},
      {"pace 1000000001", "pace must be at most 1000000000 milliseconds"},
      {"type # nothing", "type needs text"},
      {"code 1 2 3 # c", "at most two numbers"},
      {"snap", "snap needs a file name"},
      {"snap ", "snap needs a file name"},
      {"snap /etc/passwd", "not an absolute one: '/etc/passwd'"},
      {"snap //x.png", "not an absolute one"},
      {"snap ../x.png", "snap cannot climb out of the snap folder with '..': '../x.png'"},
      {"snap a/../../x.png", "climb out"},
      {"snap a/..", "climb out"},
      {"snap ..", "climb out"},
      {"snap sub/", "snap names a folder, not a file: 'sub/'"},
      {"snap .", "names a folder"},
      {"snap a/.", "names a folder"},
      // What leaves the folder on Windows leaves it on no system.
      {"snap \\x.png", "not an absolute one: '\\x.png'"},
      {"snap \\\\server\\share\\x.png", "not an absolute one"},
      {"snap C:x.png", "snap takes a path inside the snap folder, not one on a drive: 'C:x.png'"},
      {"snap c:/x.png", "not one on a drive"},
      {"snap ..\\x.png", "snap cannot climb out of the snap folder with '..': '..\\x.png'"},
      {"snap a\\..\\..\\x.png", "climb out"},
      {"snap a/..\\x.png", "climb out"},
      {"snap shots\\a.png", "snap separates its folders with '/', not '\\': 'shots\\a.png'"},
  };
  for (const Case& c : cases) {
    const ParsedScript parsed = ParseText("# a good start\ntype ok\n\n" + c.line + "\ntype more\n");
    ASSERT_TRUE(parsed.error) << c.line;
    EXPECT_EQ(parsed.error->line, 4) << c.line;
    EXPECT_NE(parsed.error->message.find(c.fragment), std::string::npos)
        << c.line << " gave: " << parsed.error->message;
    EXPECT_TRUE(parsed.steps.empty()) << c.line;
  }
}

TEST(Script, LongWordsAreCutInMessages) {
  const ParsedScript parsed = ParseText("key " + std::string(500, 'x'));
  ASSERT_TRUE(parsed.error);
  EXPECT_LT(parsed.error->message.size(), 100u);
}

// The limits that keep a run in proportion: a line's length, the keys and the waits of the
// whole script. Each is an error at the line that crosses it; the most is allowed.
TEST(Script, LimitsOnLinesKeysAndVirtualTime) {
  const std::string longest = "type " + std::string(kScriptMaxLineBytes - 5, 'x');
  const std::string typeLine = "type " + std::string(kScriptMaxLineBytes - 5, 'x') + "\n";
  std::string mostKeys, tooManyKeys;
  for (uint64_t keys = 0; keys + (kScriptMaxLineBytes - 5) <= kScriptMaxKeys;
       keys += kScriptMaxLineBytes - 5) {
    mostKeys += typeLine;
  }
  const size_t lines = static_cast<size_t>(std::count(mostKeys.begin(), mostKeys.end(), '\n'));
  const uint64_t left = kScriptMaxKeys - lines * (kScriptMaxLineBytes - 5);
  tooManyKeys = mostKeys + "type " + std::string(left + 1, 'y') + "\n";
  mostKeys += "type " + std::string(left, 'y') + "\n";
  const std::string most = std::to_string(kScriptMaxTotalMillis / 2);
  struct Case {
    const char* name;
    std::string script;
    int line;  // 0: accepted
    const char* fragment;
  };
  const Case cases[] = {
      {"the longest line", longest + "\n", 0, ""},
      {"a line a byte longer", "wait 1\n" + longest + "x\n", 2, "at most 4096 bytes"},
      {"a comment too long", std::string(1, '#').append(kScriptMaxLineBytes, ' ') + "\n", 1,
       "at most 4096 bytes"},
      {"the most keys", mostKeys, 0, ""},
      {"a key more", tooManyKeys, static_cast<int>(lines) + 1, "at most 100000 keys"},
      {"a break more", mostKeys + "key Ctrl-Break\n", static_cast<int>(lines) + 2,
       "at most 100000 keys"},
      {"the most time", "wait " + most + "\nwait " + most + "\n", 0, ""},
      {"a millisecond more", "wait " + most + "\nwait " + most + "\nwait 1\n", 3,
       "at most 1000000000 milliseconds in all"},
      {"two longest waits", std::string("wait 1000000000\n") + "wait 1000000000\n", 2, "in all"},
      {"paced keys", "pace 1000000000\ntype ab\n", 0, ""},
      {"paced keys beyond", "pace 1000000000\ntype abc\n", 2, "in all"},
  };
  for (const Case& c : cases) {
    const ParsedScript parsed = ParseText(c.script);
    if (c.line == 0) {
      EXPECT_FALSE(parsed.error) << c.name << ": " << parsed.error->message;
      continue;
    }
    ASSERT_TRUE(parsed.error) << c.name;
    EXPECT_EQ(parsed.error->line, c.line) << c.name;
    EXPECT_NE(parsed.error->message.find(c.fragment), std::string::npos)
        << c.name << " gave: " << parsed.error->message;
    EXPECT_TRUE(parsed.steps.empty()) << c.name;
  }
}

// What a type line types: after the one space that follows the command, up to a comment and
// the trailing spaces; a tab types a space, a '#' after a non-space is typed.
TEST(Script, TypeKeepsInnerAndLeadingSpaces) {
  struct Case {
    const char* line;
    const char* typed;
  };
  for (const Case& c :
       {Case{"type  Hi there ", " Hi there"}, Case{"type a\tb", "a b"},
        Case{"type C# and F#", "C# and F#"}, Case{"type a # b", "a"}, Case{"type\tx y", "x y"}}) {
    const ParsedScript parsed = ParseText(c.line);
    ASSERT_FALSE(parsed.error) << c.line << ": " << parsed.error->message;
    std::string typed;
    for (const ScriptStep& step : parsed.steps) {
      EXPECT_EQ(step.kind, Kind::kKey) << c.line;
      EXPECT_EQ(step.scan, PcKeyForChar(step.code)->scan) << c.line;
      typed += static_cast<char>(step.code);
    }
    EXPECT_EQ(typed, c.typed) << c.line;
  }
}

// Pace puts a wait between the keys of each type command that follows (none after the last
// key, none between commands), until another pace changes it; pace 0 is the default.
TEST(Script, PaceSpacesTheKeysOfTypeCommands) {
  struct Case {
    const char* script;
    const char* steps;  // k: a key, w: a wait of the pace, W: any other wait
  };
  for (const Case& c : {
           Case{"type abc", "kkk"},
           Case{"pace 80\ntype abc", "kwkwk"},
           Case{"pace 80\ntype a\ntype b", "kk"},
           Case{"pace 80\ntype ab\nkey Enter\nwait 5\ntype cd", "kwkkWkwk"},
           Case{"pace 80\ntype ab\npace 0\ntype cd", "kwkkk"},
       }) {
    const ParsedScript parsed = ParseText(c.script);
    ASSERT_FALSE(parsed.error) << c.script << ": " << parsed.error->message;
    std::string steps;
    for (const ScriptStep& step : parsed.steps) {
      if (step.kind == Kind::kKey) steps += 'k';
      if (step.kind == Kind::kWait) steps += step.micros == 80000 ? 'w' : 'W';
    }
    EXPECT_EQ(steps, c.steps) << c.script;
  }
  const ParsedScript fine = ParseText("pace 12.5\ntype ab");
  ASSERT_EQ(fine.steps.size(), 3u);
  EXPECT_EQ(fine.steps[1].micros, 12500u);
  EXPECT_EQ(fine.steps[1].line, 2);
}

TEST(Script, SkipsCommentsAndBlankLinesAndCountsThem) {
  const ParsedScript parsed = ParseText("# setup\n\n   \ntype ab\n#type no\nkey Esc\nwait 5");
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
  const ParsedScript parsed = ParseText("type a\r\n\r\n# note\r\nsnap shot.png\r\nwait 1\r\n");
  ASSERT_FALSE(parsed.error) << parsed.error->message;
  ASSERT_EQ(parsed.steps.size(), 3u);
  EXPECT_EQ(parsed.steps[0].code, 'a');
  EXPECT_EQ(parsed.steps[1].path, "shot.png");
  EXPECT_EQ(parsed.steps[1].line, 4);
  EXPECT_EQ(parsed.steps[2].micros, 1000u);
}

TEST(Script, EmptyScriptHasNoSteps) {
  for (const char* text : {"", "\n", "# only a comment\n", "\r\n"}) {
    const ParsedScript parsed = ParseText(text);
    EXPECT_FALSE(parsed.error) << text;
    EXPECT_TRUE(parsed.steps.empty()) << text;
  }
}

// ---- Reading as the run goes -----------------------------------------------------------------

// Every step a reader of File hands out, and its fault.
struct ReadOut {
  std::vector<ScriptStep> steps;
  std::optional<ScriptError> fault;
};

ReadOut ReadThrough(int fd) {
  ReadOut out;
  ScriptReader reader(fd);
  while (std::optional<ScriptStep> step = reader.Next()) out.steps.push_back(std::move(*step));
  out.fault = reader.Fault();
  return out;
}

bool SameSteps(const std::vector<ScriptStep>& a, const std::vector<ScriptStep>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto& x, const auto& y) {
    return x.kind == y.kind && x.line == y.line && x.code == y.code && x.scan == y.scan &&
           x.micros == y.micros && x.path == y.path;
  });
}

// A script read from a file a piece at a time gives what the whole parse gives: the same steps,
// and the same fault at the same line, with the lines before it handed out first. The long
// scripts cross the reader's buffer many times, with lines cut at every place.
TEST(ScriptReader, GivesTheStepsAndFaultsOfTheWholeParse) {
  std::string mixed, longLines;
  for (int i = 0; i < 3000; ++i) {
    mixed += i % 7 == 0 ? "# comment " + std::to_string(i) + "\r\n"
                        : "type " + std::string(i % 13 + 1, 'a' + i % 26) + "\nwait " +
                              std::to_string(i % 50) + "\n";
  }
  for (int i = 0; i < 40; ++i) longLines += "snap " + std::string(4000 + i, 'p') + ".png\n";
  const std::string longest = "type " + std::string(kScriptMaxLineBytes - 5, 'x');
  const std::string cases[] = {
      "",
      "\n\n",
      "wait 0\ntype hello\nwait 1300\nsnap typed.png\nkey Enter\nwait 500\nkey Esc\nwait 100\n",
      "type no line break at the end",
      "pace 5\ntype abc\r\nkey Ctrl-Break\ncode 7 8\n",
      mixed,
      longLines,
      longest + "\n" + longest,
      mixed + "frobnicate\ntype more\n",
      "type ok\n" + longest + "x\ntype more\n",
      longest + "\r\n" + longest + "xy\r\n",
      std::string("type a\0b\n", 9),
      "type a\x1a" "b\ntype c\n",
  };
  ScratchDir dir("script");
  const std::string path = (dir.Path() / "reader.play").string();
  for (const std::string& script : cases) {
    SCOPED_TRACE(script.substr(0, 60));
    const ParsedScript whole = ParseText(script);
    WriteText(path, script);
    const int fd = OpenToRead(path);
    ASSERT_GE(fd, 0);
    const ReadOut read = ReadThrough(fd);
    close(fd);
    ASSERT_EQ(read.fault.has_value(), whole.error.has_value());
    if (!whole.error) {
      EXPECT_TRUE(SameSteps(read.steps, whole.steps));
      continue;
    }
    EXPECT_EQ(read.fault->line, whole.error->line);
    EXPECT_EQ(read.fault->message, whole.error->message);
    // What came before the faulty line was handed out, as the whole parse of those lines.
    size_t cut = 0;
    for (int line = 1; line < whole.error->line; ++line) cut = script.find('\n', cut) + 1;
    const ParsedScript before = ParseText(script.substr(0, cut));
    EXPECT_TRUE(SameSteps(read.steps, before.steps));
  }
}

// (A folder opens for reading on POSIX alone.)
#ifndef _WIN32
TEST(ScriptReader, AReadThatFailsEndsTheStepsWithTheSystemsReason) {
  const int fd = open(::testing::TempDir().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  const ReadOut read = ReadThrough(fd);
  close(fd);
  EXPECT_TRUE(read.steps.empty());
  ASSERT_TRUE(read.fault);
  EXPECT_EQ(read.fault->line, 0);
  EXPECT_EQ(read.fault->message, "Is a directory");
}

#endif  // _WIN32

// ---- The end of a script ---------------------------------------------------------------------

struct EndCase {
  const char* name;
  const char* script;
  int exitCode;
  const char* lastEvent;  // the trace's last event
  uint64_t lastMicros;    // and its time
};

// What is due at a script's last moment all happens, the program's own steps at that moment
// included (a key due at a poll comes first), before the player decides the script ended while
// the program still ran: when the program would sleep past that moment, or wait for a key no
// step gives. The demo polls its keys at 200 ms, then every 203 ms after a click (200 without).
TEST(ScriptPlayer, WhatIsDueAtTheLastMomentAllHappens) {
  const EndCase cases[] = {
      // Enter taken at the poll at 200, Esc read on the result screen at once.
      {"enter_and_esc_at_a_poll", "wait 0\nkey Enter\nkey Esc\nwait 200\n", 0, "exit 0", 200'000},
      // The break is seen at the poll after b's cycle, where the script ends.
      {"ctrl_break_in_the_box", "wait 0\ntype ab\nwait 500\nkey Ctrl-Break\nwait 106\n", 255,
       "exit 255", 606'000},
      // Esc is the last step, while the result screen waits for a key.
      {"esc_on_the_result_screen", "wait 0\nkey Enter\nwait 500\nkey Esc\n", 0, "exit 0", 500'000},
      // The same with the closing `wait 0` of older recordings.
      {"esc_then_wait_0", "wait 0\nkey Enter\nwait 500\nkey Esc\nwait 0\n", 0, "exit 0", 500'000},
      // Esc typed ahead of Enter: both in the buffer when the box takes Enter at 606.
      {"esc_typed_ahead", "wait 0\ntype hi\nwait 250\nkey Enter\nkey Esc\nwait 356\n", 0, "exit 0",
       606'000},
      // The click at the poll starts, and its 3 ms sleep goes past the end.
      {"a_sleep_past_the_end", "wait 0\ntype a\nwait 200\n", ScriptPlayer::kRanOut, "sound 100",
       200'000},
      // A microsecond before the poll that would see the break.
      {"just_before_the_poll", "wait 0\ntype ab\nwait 500\nkey Ctrl-Break\nwait 105.999\n",
       ScriptPlayer::kRanOut, "nosound", 406'000},
      // The result screen waits for a key that no step gives, with and without one before.
      {"a_wait_for_a_key_past_the_end", "wait 0\nkey Enter\nwait 500\n", ScriptPlayer::kRanOut,
       "graphics on", 0},
      {"a_key_that_does_not_end_it", "wait 0\nkey Enter\nwait 500\ntype x\n", ScriptPlayer::kRanOut,
       "graphics on", 0},
      // A script without a wait ends at the program's start, which runs to its first sleep.
      {"no_wait", "type a\n", ScriptPlayer::kRanOut, "graphics on", 0},
      {"empty", "", ScriptPlayer::kRanOut, "graphics on", 0},
  };
  for (const EndCase& c : cases) {
    const ScriptedRun run = PlaySnaps(Steps(c.script), EntryBoxDemo);
    EXPECT_EQ(run.result.exitCode, c.exitCode) << c.name;
    EXPECT_EQ(run.result.scriptRanOut, c.exitCode == ScriptPlayer::kRanOut) << c.name;
    ASSERT_FALSE(run.result.trace.empty()) << c.name;
    EXPECT_EQ(run.result.trace.back().what, c.lastEvent) << c.name << "\n"
                                                         << FormatTrace(run.result.trace);
    EXPECT_EQ(run.result.trace.back().micros, c.lastMicros) << c.name;
  }
}

// ---- The language's help ------------------------------------------------------------------

// Every command the help lists is one the parser takes, with a value for each of its words.
TEST(ScriptHelp, EveryCommandItListsIsOneTheParserTakes) {
  const HelpSection help = ScriptCommandsHelp();
  ASSERT_EQ(help.items.size(), 6u);
  const std::vector<std::pair<std::string, std::string>> kValues = {
      {"TEXT", "hi there"}, {"NAME", "Enter"}, {"N", "65"},
      {"[SCAN]", "30"},     {"MS", "12.5"},    {"FILE.png", "a.png"}};
  for (const HelpItem& item : help.items) {
    std::string line = item.term;
    for (const auto& [word, value] : kValues) {
      const size_t at = line.find(" " + word);
      if (at != std::string::npos) line.replace(at + 1, word.size(), value);
    }
    const ParsedScript parsed = ParseText(line);
    EXPECT_FALSE(parsed.error) << line << ": " << parsed.error->message;
  }
}

// The key names that key NAME's help lists, ranges spelled out, are the key names, all of them,
// in their order; the other names it gives are names of keys too.
TEST(ScriptHelp, TheKeyNamesItListsAreTheNamesTheParserTakes) {
  const HelpSection help = ScriptCommandsHelp();
  const auto key = std::find_if(help.items.begin(), help.items.end(),
                                [](const HelpItem& item) { return item.term == "key NAME"; });
  ASSERT_NE(key, help.items.end());
  const std::string& text = key->help;
  const size_t start = text.find("): ") + 3, punctuation = text.find(" and the punctuation keys ");
  const size_t also = text.find("; also by the names browsers and X give some: ");
  ASSERT_LT(start, punctuation);
  ASSERT_LT(punctuation, also);

  const std::vector<std::string> names = KeyNames();
  std::vector<std::string> listed;
  std::string words = text.substr(start, punctuation - start) + ", ";
  for (size_t at = 0, comma; (comma = words.find(", ", at)) != std::string::npos; at = comma + 2) {
    const std::string entry = words.substr(at, comma - at);
    const size_t to = entry.find(" to ");
    if (to == std::string::npos) {
      listed.push_back(entry);
      continue;
    }
    auto first = std::find(names.begin(), names.end(), entry.substr(0, to));
    const auto last = std::find(names.begin(), names.end(), entry.substr(to + 4));
    ASSERT_LT(first, last) << entry;
    for (; first <= last; ++first) listed.push_back(*first);
  }
  const size_t marks = punctuation + std::string(" and the punctuation keys ").size();
  for (size_t at = marks; at < also; at += 2) listed.push_back(text.substr(at, 1));
  EXPECT_EQ(listed, names);

  std::string others = text.substr(also + std::string("; also by the names browsers").size());
  others = others.substr(others.find(": ") + 2);
  others = others.substr(0, others.find(", and "));
  for (size_t at = 0, end; at < others.size(); at = end + 2) {
    end = std::min(others.find(", ", at), others.size());
    const std::string name = others.substr(at, end - at);
    EXPECT_TRUE(KeyActionsForName(name)) << name;
  }
  EXPECT_NE(text.find(", and Control- for Ctrl-"), std::string::npos) << text;
}

// The manual's key table gives what each name enters alone and after each modifier, and the
// parser agrees with every cell: an entry is one key of those codes, "break" Ctrl-Break, and
// "none" or a window's key of its own in parentheses a line the parser refuses.
TEST(ScriptHelp, TheKeyTableShowsWhatTheParserEntersForEachName) {
  const HelpSection table = KeyTableHelp();
  ASSERT_TRUE(table.items.empty());
  ASSERT_EQ(table.table.size(), KeyNames().size() + 1);
  const std::vector<std::string> modifiers = {"", "Shift-", "Ctrl-", "Alt-"};
  EXPECT_EQ(table.table[0], (std::vector<std::string>{"key", "alone", "Shift-", "Ctrl-", "Alt-"}));
  const std::vector<std::vector<std::string>> kKnown = {
      {"Enter", "0D/1C", "0D/1C", "0A/1C", "(full screen)"},
      {"Insert", "00/52", "(paste)", "none", "none"},
      {"Break", "none", "none", "break", "none"},
      {"PrintScreen", "(screenshot)", "(screenshot)", "00/72", "none"},
      {"F11", "00/85", "00/87", "00/89", "00/8B"},
      {"A", "61/1E", "41/1E", "01/1E", "00/1E"},
      {"2", "32/03", "40/03", "00/03", "00/79"},
      {"6", "36/07", "5E/07", "1E/07", "00/7D"},
      {"\\", "5C/2B", "7C/2B", "1C/2B", "none"},
  };
  for (const auto& known : kKnown) {
    EXPECT_NE(std::find(table.table.begin(), table.table.end(), known), table.table.end())
        << known[0];
  }
  for (size_t row = 1; row < table.table.size(); ++row) {
    const std::vector<std::string>& cells = table.table[row];
    ASSERT_EQ(cells.size(), 5u);
    EXPECT_EQ(cells[0], KeyNames()[row - 1]);
    for (size_t column = 1; column < 5; ++column) {
      const std::string line = "key " + modifiers[column - 1] + cells[0];
      const ParsedScript parsed = ParseText(line);
      unsigned code = 0, scan = 0;
      if (std::sscanf(cells[column].c_str(), "%2X/%2X", &code, &scan) == 2) {
        ASSERT_FALSE(parsed.error) << line;
        ASSERT_EQ(parsed.steps.size(), 1u) << line;
        EXPECT_EQ(parsed.steps[0].kind, Kind::kKey) << line;
        EXPECT_EQ(parsed.steps[0].code, code) << line;
        EXPECT_EQ(parsed.steps[0].scan, scan) << line;
      } else if (cells[column] == "break") {
        ASSERT_EQ(parsed.steps.size(), 1u) << line;
        EXPECT_EQ(parsed.steps[0].kind, Kind::kBreak) << line;
      } else {
        EXPECT_TRUE(cells[column] == "none" || cells[column].starts_with('(')) << cells[column];
        ASSERT_TRUE(parsed.error) << line;
        EXPECT_NE(parsed.error->message.find("enters nothing"), std::string::npos) << line;
      }
    }
  }
}

}  // namespace
