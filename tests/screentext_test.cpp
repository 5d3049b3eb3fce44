// Tests of what the screen says in words: the kit's ScreenText on its own (pieces replacing
// each other, areas painted over, the teletype's scrolling, lines read side by side), and the
// PC telling it through the port what the demonstration draws, with and without the small
// font, up to the text screen coming back.
#include "hosts/kit/screentext.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "demo/demo.h"
#include "platform/bios.h"
#include "platform/graph.h"
#include "tests/testkit/files.h"
#include "tests/testkit/playkit.h"

namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// The lines of what ScreenText says.
Lines Split(const std::string& text) {
  Lines lines;
  for (size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
    lines.push_back(text.substr(at, end - at));
  }
  EXPECT_TRUE(text.empty() || text.back() == '\n') << text;
  return lines;
}

// ---- ScreenText on its own ---------------------------------------------------------------

// One thing the port tells: text (T), a painted area (P), a scroll (S) or a clear (C).
struct Told {
  char what;
  int x = 0, y = 0, width = 0, height = 0;  // P: x1, y1, x2, y2; S: pixels in x
  std::string text;
};

Told T(int x, int y, int width, int height, std::string text) {
  return {'T', x, y, width, height, std::move(text)};
}
Told P(int x1, int y1, int x2, int y2) {
  return {'P', x1, y1, x2, y2, ""};
}

Lines After(const std::vector<Told>& told) {
  ScreenText screen;
  for (const Told& t : told) {
    switch (t.what) {
      case 'T':
        screen.TextDrawn(t.x, t.y, t.width, t.height, t.text);
        break;
      case 'P':
        screen.AreaPainted(t.x, t.y, t.width, t.height);
        break;
      case 'S':
        screen.ScrolledUp(t.x);
        break;
      default:
        screen.Cleared();
    }
  }
  return Split(screen.Text());
}

TEST(ScreenText, PiecesReplacePaintAndReadAsLines) {
  const struct {
    const char* name;
    std::vector<Told> told;
    Lines lines;
  } kCases[] = {
      {"a shadowed text, one pixel off, counts once",
       {T(30, 100, 120, 19, "String is : "), T(31, 101, 120, 19, "String is : ")},
       {"String is :"}},
      {"cells drawn one at a time read as one line, words apart get a space",
       {T(30, 77, 7, 19, "H"), T(39, 77, 5, 19, "I"), T(300, 77, 7, 19, "X")},
       {"HI X"}},
      {"lines top to bottom, whatever order they came in",
       {T(85, 107, 150, 16, "TYP FILENAME ......."), T(30, 77, 7, 19, "A")},
       {"A", "TYP FILENAME ......."}},
      {"a bar over a cell's middle blanks it, one beside it does not",
       {T(30, 77, 7, 19, "A"), T(39, 77, 7, 19, "B"), P(39, 76, 47, 99)},
       {"A"}},
      {"text drawn over another's middle takes its place",
       {T(10, 10, 40, 8, "1234"), T(10, 10, 40, 8, "5678")},
       {"5678"}},
      {"a restored box takes everything inside it, not what reaches out of it",
       {T(30, 77, 7, 19, "A"), T(85, 107, 150, 16, "LABEL"), T(0, 60, 300, 16, "WIDE"),
        P(20, 70, 410, 130)},
       {"WIDE"}},
      {"the teletype's lines move up and off the top",
       {T(0, 0, 8, 16, "^"), T(8, 0, 8, 16, "C"), T(0, 16, 8, 16, "x"), {'S', 16, 0, 0, 0, ""}},
       {"x"}},
      {"code page 437's upper half in UTF-8, control codes as U+FFFD, blank lines dropped",
       {T(0, 0, 24, 8, "\x82\x81\x01"), T(0, 40, 16, 8, "  ")},
       {"\xc3\xa9\xc3\xbc\xef\xbf\xbd"}},
      {"a clear takes everything", {T(0, 0, 8, 8, "a"), {'C', 0, 0, 0, 0, ""}}, {}},
      {"nothing for an empty text or box", {T(0, 0, 0, 8, "a"), T(0, 0, 8, 8, "")}, {}},
  };
  for (const auto& c : kCases) EXPECT_EQ(After(c.told), c.lines) << c.name;
}

TEST(ScreenText, KeepsAtMostItsPiecesAndCountsChanges) {
  ScreenText screen;
  const uint64_t start = screen.Revision();
  screen.AreaPainted(0, 0, 639, 479);
  EXPECT_EQ(screen.Revision(), start) << "nothing was covered";
  for (size_t i = 0; i <= ScreenText::kMostPieces; ++i) {
    screen.TextDrawn(static_cast<int>(i % 600), static_cast<int>(i / 600) * 10, 1, 1, "x");
  }
  EXPECT_GT(screen.Revision(), start);
  size_t characters = 0;
  for (const std::string& line : Split(screen.Text())) characters += line.size();
  EXPECT_EQ(characters, ScreenText::kMostPieces);
}

// ---- Through the port ----------------------------------------------------------------------

// The demo under Script with a ScreenText watching: its lines at each snap, by the snap's name,
// and at the end.
struct Said {
  std::map<std::string, Lines> at;
  Lines end;
  int exitCode = 0;
};

Said RunDemoWatched(const std::string& script) {
  ScreenText screen;
  WatchScreenText(&screen);
  Said said;
  testing::internal::CaptureStdout();
  said.exitCode =
      PlayScript(Steps(script), EntryBoxDemo, [&](const ScriptStep& step, const PalettePng&) {
        said.at[step.path] = Split(screen.Text());
        return true;
      }).exitCode;
  testing::internal::GetCapturedStdout();
  WatchScreenText(nullptr);
  said.end = Split(screen.Text());
  return said;
}

constexpr const char* kScript =
    "wait 0\nsnap open\ntype hellx\nkey Backspace\nwait 1400\nsnap typed\nkey Enter\nwait 500\n"
    "snap result\nkey Esc\nwait 100\n";

const Lines kOpen = {"TYP FILENAME ......."};
const Lines kTyped = {"HELL", "TYP FILENAME ......."};
const Lines kResult = {"String is : HELL", "Escape is stop demo"};

TEST(ScreenTextPort, TheDemoSaysItsLabelWhatIsTypedAndTheResult) {
  const Said said = RunDemoWatched(kScript);
  EXPECT_EQ(said.exitCode, 0);
  EXPECT_EQ(said.at.at("open"), kOpen);
  EXPECT_EQ(said.at.at("typed"), kTyped);
  EXPECT_EQ(said.at.at("result"), kResult);
  EXPECT_EQ(said.end, Lines{}) << "the text screen is back";
}

TEST(ScreenTextPort, InThe8x8FontTheSameWordsAreSaid) {
  ScratchDir dir("screentext", ScratchDir::kEnter);
  fs::copy_file(fs::path(ENTRYBOX_BUILD_DIR) / "EGAVGA.BGI", dir.path() / "EGAVGA.BGI");
  const Said said = RunDemoWatched(kScript);
  EXPECT_EQ(said.at.at("typed"), kTyped);
  EXPECT_EQ(said.at.at("result"), kResult);
}

TEST(ScreenTextPort, CtrlBreakLeavesTheCaretCOverTheBox) {
  const Said said = RunDemoWatched("wait 0\ntype hi\nwait 600\nkey Ctrl-Break\nwait 300\n");
  EXPECT_EQ(said.exitCode, 255);
  EXPECT_EQ(said.end, (Lines{"^C", "HI", "TYP FILENAME ......."}));
}

// Nobody watching is the default, and drawing then tells no one.
TEST(ScreenTextPort, WithoutAWatcherNothingIsTold) {
  ScreenText screen;
  WatchScreenText(&screen);
  WatchScreenText(nullptr);
  const PlayResult result = Play([] {
    StartGraphics();
    OutTextXY(10, 10, "unseen");
  });
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(screen.Text(), "");
}

}  // namespace
