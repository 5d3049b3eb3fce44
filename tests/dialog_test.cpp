// Tests of the entry box run on the headless host: its layout while open, the keys it takes
// and what each does, the blinking cursor, the erased cell, the key pacing and the screen put
// back after Enter.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "entry/inputdialog.h"
#include "platform/crt.h"
#include "platform/graph.h"
#include "tests/testkit/pictures.h"
#include "tests/testkit/playkit.h"
#include "tests/testkit/screens.h"

namespace {

// ---- Programs and runs ------------------------------------------------------------------

// The entry box over the demo's background, then one more key before graphics go off, so
// that the screen after Enter can be looked at.
void DialogProgram() {
  StartGraphics();
  DrawBackground();
  InputDialog();
  ReadKey();
  CloseGraph();
}

// A run of the entry box: its result, its snapshots and the text it entered.
struct DialogRun : ScriptedRun {
  std::string entered;
};

// Runs the entry box under Script.
DialogRun RunDialog(const std::string& script) {
  DialogRun run;
  EnteredText = "(never set)";
  static_cast<ScriptedRun&>(run) = PlaySnaps(Steps(script), DialogProgram);
  run.entered = EnteredText.Str();
  return run;
}

// How many key clicks (100 Hz sounds) a run made.
int Clicks(const PlayResult& result) {
  return Count(result, "sound 100");
}

// ---- Painting the expected picture ---------------------------------------------------------

// The open box with an empty field and the cursor off, over Screen.
PalettePng ExpectedOpenBox(PalettePng shot) {
  PaintPanel(shot, 20, 70, 410, 130, 15, 8, 1);
  PaintPanel(shot, 25, 75, 405, 100, 8, 15, 0);
  PaintRect(shot, 26, 76, 404, 99, 4);
  const int kStripeEnd[] = {400, 397, 394, 391};
  for (int i = 0; i < 4; ++i) {
    PaintRect(shot, 27, 111 + 3 * i, kStripeEnd[i], 111 + 3 * i, 15);
    PaintRect(shot, 27, 112 + 3 * i, kStripeEnd[i], 112 + 3 * i, 0);
  }
  PaintPanel(shot, 80, 108, 230, 123, 8, 15, 0);
  PaintRect(shot, 81, 109, 229, 122, 3);
  PaintShadowed(shot, "TYP FILENAME .......", 5, 85, 107, 0, 14);
  return shot;
}

// ---- Layout, cursor, erasing, restoring ----------------------------------------------------

class DialogTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { background_ = new PalettePng(BackgroundScreen()); }
  static void TearDownTestSuite() {
    delete background_;
    background_ = nullptr;
  }
  static const PalettePng& BackgroundShot() { return *background_; }

 private:
  static PalettePng* background_;
};

PalettePng* DialogTest::background_ = nullptr;

TEST_F(DialogTest, OpenBoxLayoutIsPixelExact) {
  // At 150 ms the first blink is in its off half.
  const DialogRun run = RunDialog("wait 150\nsnap open\nkey Enter\nwait 300\nkey Esc\nwait 100\n");
  ASSERT_EQ(run.snaps.size(), 1u);
  EXPECT_TRUE(SameScreen("dialog_open", run.snaps[0], ExpectedOpenBox(BackgroundShot())));
}

TEST_F(DialogTest, CursorBlinksWhiteThenRedOnRow95) {
  // Cycles of 200 ms from 0: on for the first 100 ms. The key is read at 400 ms and clicks
  // for 3 ms, so the third cycle is on from 403 to 503 ms, one cell further right.
  const DialogRun run = RunDialog(
      "wait 0\nsnap on\nwait 150\nsnap off\nwait 100\nsnap on again\ntype a\nwait 200\n"
      "snap moved\nwait 100\nsnap moved off\nkey Enter\nwait 300\nkey Esc\nwait 100\n");
  ASSERT_EQ(run.snaps.size(), 5u);
  struct Phase {
    int cursorX;  // -1: cursor off
  };
  const Phase kPhases[] = {{30}, {-1}, {30}, {39}, {-1}};
  for (size_t i = 0; i < std::size(kPhases); ++i) {
    for (int x = 26; x <= 404; ++x) {
      const bool on =
          kPhases[i].cursorX >= 0 && x >= kPhases[i].cursorX && x <= kPhases[i].cursorX + 8;
      EXPECT_EQ(At(run.snaps[i], x, 95), on ? 15 : 4) << "snap " << i << " x " << x;
    }
  }
}

TEST_F(DialogTest, BackspaceErasesExactlyTheLastCell) {
  // a is read at 200 ms and m at 403 ms; at 550 ms the cursor is off. Backspace is read at
  // 606 ms and at 750 ms the cursor is off again. M is wide, so its cell's edges have ink.
  const DialogRun run = RunDialog(
      "wait 0\ntype am\nwait 550\nsnap before\nkey Backspace\nwait 200\nsnap after\n"
      "key Enter\nwait 300\nkey Esc\nwait 100\n");
  ASSERT_EQ(run.snaps.size(), 2u);
  PalettePng expected = run.snaps[0];
  PaintRect(expected, 39, 76, 47, 99, 4);
  EXPECT_NE(expected.pixels, run.snaps[0].pixels) << "M left no ink in its cell";
  EXPECT_TRUE(SameScreen("dialog_backspace", run.snaps[1], expected));
  EXPECT_EQ(run.entered, "A");
  EXPECT_EQ(Clicks(run.result), 2) << "Backspace does not click";
}

TEST_F(DialogTest, TypedCharactersAreShadowedInTheirCells) {
  const DialogRun run = RunDialog(
      "wait 0\ntype ab\nwait 550\nsnap typed\nkey Enter\nwait 300\n"
      "key Esc\nwait 100\n");
  ASSERT_EQ(run.snaps.size(), 1u);
  PalettePng expected = ExpectedOpenBox(BackgroundShot());
  const char* kTyped = "AB";
  for (int i = 0; i < 2; ++i) {
    PaintShadowed(expected, PString(static_cast<unsigned char>(kTyped[i])), 6, 30 + 9 * i, 77, 0,
                  10);
  }
  EXPECT_TRUE(SameScreen("dialog_typed_ab", run.snaps[0], expected));
}

TEST_F(DialogTest, EnterPutsBackTheScreenUnderTheBox) {
  const DialogRun run = RunDialog(
      "wait 0\ntype hello\nwait 1500\nkey Enter\nwait 300\nsnap closed\n"
      "key Esc\nwait 100\n");
  ASSERT_EQ(run.snaps.size(), 1u);
  EXPECT_EQ(run.entered, "HELLO");
  EXPECT_EQ(SaveSize, 11962);
  EXPECT_EQ(SaveBuffer, nullptr);
  EXPECT_TRUE(SameScreen("dialog_restored", run.snaps[0], BackgroundShot()));
  EXPECT_EQ(run.result.exitCode, 0);
}

// ---- Pacing and the keys typed before the box ------------------------------------------------

TEST(DialogPacing, KeysTypedAtOnceAreTakenOneABlink) {
  const DialogRun run = RunDialog(
      "wait 0\ntype abcde\nwait 2000\nkey Enter\nwait 300\nkey Esc\n"
      "wait 100\n");
  EXPECT_EQ(run.entered, "ABCDE");
  std::vector<std::pair<uint64_t, std::string>> sounds;
  for (const TraceEvent& event : run.result.trace) {
    if (event.what == "sound 100" || event.what == "nosound") {
      sounds.emplace_back(event.micros, event.what);
    }
  }
  std::vector<std::pair<uint64_t, std::string>> expected;
  for (uint64_t click = 0; click < 5; ++click) {
    const uint64_t start = 200'000 + click * 203'000;  // 100 on, 100 off, 3 of click
    expected.emplace_back(start, "sound 100");
    expected.emplace_back(start + 3'000, "nosound");
  }
  EXPECT_EQ(sounds, expected);
}

// A key without a character code gives its 0 at one blink and its scan code at the next.
TEST(DialogPacing, ScanCodeIsTakenOneBlinkAfterItsZero) {
  const DialogRun run = RunDialog(
      "wait 0\nkey Left\nwait 1000\nkey Enter\nwait 300\nkey Esc\n"
      "wait 100\n");
  EXPECT_EQ(run.entered, "K");
  std::vector<uint64_t> clicks;
  for (const TraceEvent& event : run.result.trace) {
    if (event.what == "sound 100") clicks.push_back(event.micros);
  }
  EXPECT_EQ(clicks, std::vector<uint64_t>{400'000});
}

TEST(DialogFlush, KeysTypedBeforeTheBoxOpensAreDropped) {
  const DialogRun run = RunDialog(
      "type xyz\nwait 0\ntype ok\nwait 1000\nkey Enter\nwait 300\n"
      "key Esc\nwait 100\n");
  EXPECT_EQ(run.entered, "OK");
  EXPECT_EQ(Clicks(run.result), 2);
}

// ---- The key table -------------------------------------------------------------------------

struct KeyCase {
  std::string name;
  std::vector<std::string> keys;  // script lines, each given time to be taken
  std::string entered;
  int clicks;
};

void PrintTo(const KeyCase& c, std::ostream* os) {
  *os << c.name;
}

std::vector<std::string> Repeated(const std::string& line, int times) {
  return std::vector<std::string>(times, line);
}

std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The keys of Keys, each line followed by enough time for the box to take all of it (a key
// with a scan code takes two blinks), then Enter and a key for the program to end on.
std::string KeyScript(const std::vector<std::string>& keys) {
  std::string script = "wait 0\n";
  for (const std::string& line : keys) {
    const size_t count = line.rfind("type ", 0) == 0 ? line.size() - 5 : 1;
    script += line + "\nwait " + std::to_string(450 * count) + "\n";
  }
  return script + "key Enter\nwait 500\nkey Esc\nwait 100\n";
}

std::vector<KeyCase> KeyCases() {
  const std::string forty(40, 'X');
  return {
      {"letters_upper_cased", {"type hello"}, "HELLO", 5},
      {"space_and_signs_as_typed", {"type a b!{`~"}, "A B!{`~", 7},
      {"cursor_and_function_keys_as_scan_codes",
       {"key Left", "key Right", "key Up", "key Down", "key Home", "key End", "key Delete",
        "key F1"},
       "KMHPGOS;",
       8},
      {"more_scan_codes", {"key F10", "key F11", "key PgUp", "key Insert"}, "D\x85IR", 4},
      {"scan_codes_upper_cased_or_ignored_like_characters", {"code 0 120", "code 0 15"}, "X", 1},
      {"codes_127_to_254_as_typed",
       {"code 127", "code 128", "code 200", "code 224", "code 254"},
       "\x7F\x80\xC8\xE0\xFE",
       5},
      {"code_255_ignored", {"code 255", "type a", "code 255"}, "A", 1},
      {"escape_and_control_characters_ignored",
       {"key Esc", "key Tab", "code 1", "code 10", "code 31", "code 0", "type z"},
       "Z",
       1},
      {"backspace_at_empty_does_nothing", {"key Backspace", "key Backspace", "type ab"}, "AB", 2},
      {"backspace_removes_the_last", {"type abc", "key Backspace", "type d"}, "ABD", 4},
      {"backspace_down_to_empty_and_past",
       {"type ab", "key Backspace", "key Backspace", "key Backspace", "type c"},
       "C",
       3},
      {"ctrl_h_is_backspace", {"type ab", "code 8"}, "A", 2},
      {"forty_characters_at_most", Repeated("type x", 41), forty, 40},
      {"backspace_at_full_then_one_more",
       Repeated("type x", 40) + std::vector<std::string>{"key Backspace", "type y", "type z"},
       std::string(39, 'X') + "Y", 41},
      {"ctrl_m_is_enter", {"type ab", "code 13", "type c"}, "AB", 2},
  };
}

class KeyTableTest : public testing::TestWithParam<KeyCase> {};

TEST_P(KeyTableTest, TypedKeysGiveTextAndClicks) {
  const KeyCase& c = GetParam();
  const DialogRun run = RunDialog(KeyScript(c.keys));
  EXPECT_EQ(run.result.exitCode, 0);
  EXPECT_FALSE(run.result.scriptRanOut);
  EXPECT_EQ(run.entered, c.entered);
  EXPECT_EQ(Clicks(run.result), c.clicks);
}

INSTANTIATE_TEST_SUITE_P(Keys, KeyTableTest, testing::ValuesIn(KeyCases()),
                         [](const testing::TestParamInfo<KeyCase>& info) {
                           return info.param.name;
                         });

}  // namespace
