// Tests of the whole demonstration on the headless host: the result screen, leaving with
// Escape, and the three ways it stops early (no driver, no heap for the box, Ctrl-Break).
#include "demo/demo.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "entry/inputdialog.h"
#include "platform/dos.h"
#include "platform/graph.h"
#include "tests/testkit/files.h"
#include "tests/testkit/playkit.h"
#include "tests/testkit/screens.h"

namespace {

namespace fs = std::filesystem;

// ---- Runs -----------------------------------------------------------------------------------

// A run of the demo: its result, its snapshots and what it wrote to standard output.
struct DemoRun : ScriptedRun {
  std::string out;
};

// Runs the demo under Script with a heap of HeapBytes.
DemoRun RunDemo(const std::string& script, size_t heapBytes = kDefaultHeapBytes) {
  const std::vector<ScriptStep> steps = Steps(script);
  DemoRun run;
  testing::internal::CaptureStdout();
  static_cast<ScriptedRun&>(run) = PlaySnaps(steps, EntryBoxDemo, heapBytes);
  run.out = testing::internal::GetCapturedStdout();
  return run;
}

// ---- The expected screens -------------------------------------------------------------------

// The screen the demo shows after the box returned Entered.
PalettePng ResultScreen(const std::string& entered) {
  PalettePng shot = BackgroundScreen();
  PaintShadowed(shot, PString("String is : ") + PString(entered), 6, 30, 100, 0, 11);
  PaintShadowed(shot, "Escape is stop demo", 6, 30, 120, 14, 6);
  return shot;
}

size_t FileBytes(const char* name) {
  return static_cast<size_t>(fs::file_size(fs::path(ENTRYBOX_BUILD_DIR) / name));
}

// hello is taken at 200, 403, 606, 809 and 1012 ms; at 1450 ms the cursor is on after it.
constexpr const char* kHelloScript =
    "wait 0\ntype hello\nwait 1450\nsnap typed\nwait 50\nkey Enter\nwait 500\nsnap result\n"
    "key Esc\nwait 100\n";

// ---- The normal run -------------------------------------------------------------------------

TEST(Demo, HelloEnterEscapeShowsTheResultAndEndsCleanly) {
  const DemoRun run = RunDemo(kHelloScript);
  EXPECT_EQ(run.result.exitCode, 0);
  EXPECT_FALSE(run.result.scriptRanOut);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(EnteredText.Str(), "HELLO");
  const std::vector<std::string> events = Events(run.result);
  ASSERT_GE(events.size(), 3u);
  EXPECT_EQ(events.front(), "graphics on");
  EXPECT_EQ(events[events.size() - 2], "graphics off");
  EXPECT_EQ(events.back(), "exit 0");
  EXPECT_EQ(run.result.trace.back().micros, 2'000'000u) << "ends when Escape is read";

  const PalettePng expected = ResultScreen("HELLO");
  ASSERT_EQ(run.snaps.size(), 2u);
  EXPECT_TRUE(SameScreen("demo_result_hello", run.snaps[1], expected));
  EXPECT_TRUE(SameScreen("demo_final_hello", run.result.finalScreen, expected));
}

TEST(Demo, EmptyEntryShowsTheLabelAlone) {
  const DemoRun run = RunDemo("wait 0\nkey Enter\nwait 500\nkey Esc\nwait 100\n");
  EXPECT_EQ(run.result.exitCode, 0);
  EXPECT_EQ(EnteredText.Str(), "");
  EXPECT_TRUE(SameScreen("demo_result_empty", run.result.finalScreen, ResultScreen("")));
}

TEST(Demo, OnlyEscapeLeavesTheResultScreen) {
  const std::string keys =
      "wait 0\nkey Enter\nwait 500\ntype ok\nkey Enter\nkey Left\nkey F1\ncode 255\ncode 0\n"
      "key Backspace\nwait 1000\nsnap at-end\n";
  const DemoRun unfinished = RunDemo(keys);
  EXPECT_TRUE(unfinished.result.scriptRanOut);
  EXPECT_EQ(unfinished.result.exitCode, 124);
  for (const std::string& event : Events(unfinished.result)) EXPECT_NE(event, "graphics off");

  const DemoRun run = RunDemo(keys + "key Esc\nwait 100\n");
  EXPECT_EQ(run.result.exitCode, 0);
  ASSERT_EQ(run.result.trace.size(), 3u);
  EXPECT_EQ(run.result.trace[1].what, "graphics off");
  EXPECT_EQ(run.result.trace[1].micros, 1'500'000u);
  EXPECT_TRUE(SameScreen("demo_result_keys_ignored", run.result.finalScreen, ResultScreen("")));
}

// ---- Golden pictures ------------------------------------------------------------------------

TEST(DemoGolden, HelloTypedAndResult) {
  const DemoRun run = RunDemo(kHelloScript);
  ASSERT_EQ(run.snaps.size(), 2u);
  EXPECT_TRUE(MatchesGolden("dialog_hello", run.snaps[0]));
  EXPECT_TRUE(MatchesGolden("result_hello", run.snaps[1]));
}

// ---- Early ends -----------------------------------------------------------------------------

// Each test runs in an empty working directory of its own, with no driver in it.
class MissingDriver : public testing::Test {
 private:
  ScratchDir dir_{"demo", ScratchDir::kEnter};
};

TEST_F(MissingDriver, StopsWithTheGraphicsMessageAndExit1) {
  const DemoRun run = RunDemo(kHelloScript);
  EXPECT_EQ(run.out, "BGI Error: Graphics not initialized (use InitGraph)\n");
  EXPECT_EQ(run.result.exitCode, 1);
  EXPECT_EQ(Events(run.result), std::vector<std::string>{"exit 1"});
  for (const uint8_t p : run.result.finalScreen.pixels) ASSERT_EQ(p, 0) << "something was drawn";
}

TEST(HeapTooSmall, NoRoomForTheSavedScreenIsRuntimeError203) {
  // Room for the driver, its work buffer and the font, but not for the box's 11962 bytes.
  const size_t heap = FileBytes("EGAVGA.BGI") + 4096 + FileBytes("LITT.CHR");
  ASSERT_LT(heap, FileBytes("EGAVGA.BGI") + 4096 + 11962);
  const DemoRun run = RunDemo(kHelloScript, heap);
  EXPECT_EQ(run.out, "Runtime error 203 at 0000:0047.\n");
  EXPECT_EQ(run.result.exitCode, 203);
  EXPECT_EQ(Events(run.result), (std::vector<std::string>{"graphics on", "exit 203"}));
  EXPECT_TRUE(SameScreen("demo_heap_203", run.result.finalScreen, BackgroundScreen()))
      << "the box is never drawn";

  const size_t enough = heap + 11962 + 64;
  const DemoRun fits = RunDemo(kHelloScript, enough);
  EXPECT_EQ(fits.result.exitCode, 0);
  EXPECT_TRUE(SameScreen("demo_heap_enough", fits.result.finalScreen, ResultScreen("HELLO")));
}

struct BreakCase {
  const char* name;
  const char* script;
  uint64_t endMicros;  // the key poll that sees the break
};

void PrintTo(const BreakCase& c, std::ostream* os) {
  *os << c.name;
}

class CtrlBreak : public testing::TestWithParam<BreakCase> {};

TEST_P(CtrlBreak, EndsWithExit255AtTheNextPollWithGraphicsStillOn) {
  const BreakCase& c = GetParam();
  const DemoRun run = RunDemo(c.script);
  EXPECT_EQ(run.result.exitCode, 255);
  EXPECT_FALSE(run.result.scriptRanOut);
  for (const std::string& event : Events(run.result)) EXPECT_NE(event, "graphics off");
  ASSERT_FALSE(run.result.trace.empty());
  EXPECT_EQ(run.result.trace.back().what, "exit 255");
  EXPECT_EQ(run.result.trace.back().micros, c.endMicros);
}

INSTANTIATE_TEST_SUITE_P(
    Demo, CtrlBreak,
    testing::Values(
        // a and b are taken at 200 and 403 ms; the blink after b polls at 606 ms
        BreakCase{"in_the_box", "wait 0\ntype ab\nwait 500\nkey Ctrl-Break\nwait 500\n", 606'000},
        // Enter is taken at 200 ms; the result screen is waiting for a key when the break comes
        BreakCase{"at_the_result", "wait 0\nkey Enter\nwait 500\nkey Ctrl-Break\nwait 500\n",
                  500'000}),
    [](const testing::TestParamInfo<BreakCase>& info) { return std::string(info.param.name); });

}  // namespace
