// Tests of the entrybox-play runner as a separate process: its exit statuses, the messages on
// standard error, the script from standard input, and the trace and PNG files it writes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "demo/demo.h"
#include "hosts/kit/screen/png.h"
#include "hosts/kit/script/script.h"
#include "hosts/kit/script/scriptedhost.h"
#include "tests/testkit/files.h"
#include "tests/testkit/playkit.h"
#include "tests/testkit/process.h"
#include "tests/testkit/screens.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kRunner = ENTRYBOX_BUILD_DIR "/entrybox-play";
constexpr const char* kHello =
    "wait 0\ntype hello\nwait 1300\nsnap typed.png\nkey Enter\nwait 500\nkey Esc\nwait 100\n";

// Each test runs the runner in a directory of its own holding the two data files.
class PlayTest : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"EGAVGA.BGI", "LITT.CHR"}) {
      fs::copy_file(fs::path(ENTRYBOX_BUILD_DIR) / name, dir_.Path() / name);
    }
  }

  void Write(const std::string& name, const std::string& text) {
    WriteText(dir_.Path() / name, text);
  }
  std::string Read(const std::string& name) { return ReadText(dir_.Path() / name); }
  bool Exists(const std::string& name) { return fs::exists(dir_.Path() / name); }
  std::string Path(const std::string& name) { return (dir_.Path() / name).string(); }

  // Runs entrybox-play with Args in the test's directory, Input on its standard input (or the
  // file StdinPath), its standard output kept (or, when one is named, written to StdoutPath).
  Ran Play(const std::vector<std::string>& args, const std::string& input = "",
           const std::string& stdinPath = ".stdin", const std::string& stdoutPath = "") {
    Write(".stdin", input);
    return RunIn(dir_.Path(), kRunner, args, ChildEnvironment(), stdinPath, stdoutPath);
  }
  // A snap refused: its path, the options before the script, and what the runner says after
  // "entrybox-play: s.play:2: ".
  struct SnapCase {
    std::string snap;
    std::vector<std::string> args;
    std::string err;
  };
  // Plays a script whose second line is the case's snap: exit 2, and the case's line.
  void ExpectRefused(const SnapCase& c) {
    Write("s.play", "wait 0\nsnap " + c.snap + "\n" + kHello);
    std::vector<std::string> args = c.args;
    args.push_back("s.play");
    const Ran outcome = Play(args);
    EXPECT_EQ(outcome.status, 2) << c.snap;
    EXPECT_EQ(outcome.err, "entrybox-play: s.play:2: " + c.err + "\n") << c.snap;
  }

  // Runs entrybox-play with Args (shell words) in the test's directory, Input coming through a
  // pipe, which can be read only once; the runner's environment is ChildEnvironment() here too.
  Ran PlayPiped(const std::string& args, const std::string& input) {
    Write(".stdin", input);
    std::string env = "env -i";
    for (const std::string& entry : ChildEnvironment()) env += " " + Quoted(entry);
    Ran ran = Shell("cd " + Quoted(dir_.Path()) + " && cat .stdin | " + env + " " +
                    Quoted(kRunner) + " " + args + " 2>.stderr");
    ran.err = Read(".stderr");
    return ran;
  }

 private:
  ScratchDir dir_{"play"};
};

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// ---- Exit statuses --------------------------------------------------------------------------

TEST_F(PlayTest, HelloEnterEscapeExitsWith0) {
  Write("hello.play", kHello);
  const Ran outcome = Play({"hello.play"});
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.err, "");
  EXPECT_EQ(outcome.out, "");
  EXPECT_TRUE(Exists("typed.png"));
}

TEST_F(PlayTest, ScriptEndingBeforeTheProgramIs124WithALineOnStderr) {
  Write("short.play", "wait 0\ntype hi\nwait 500\n");
  const Ran outcome = Play({"--trace", "t.txt", "short.play"});
  EXPECT_EQ(outcome.status, 124);
  ASSERT_EQ(Lines(outcome.err).size(), 1u) << outcome.err;
  EXPECT_NE(outcome.err.find("script"), std::string::npos) << outcome.err;
  EXPECT_EQ(Lines(Read("t.txt")).back().find("exit"), std::string::npos)
      << "the program did not end by itself";
}

// A heap too small for the driver ends with the BGI line, one too small for the box with
// runtime error 203, one too small for the font draws in the 8 x 8 font: the program's own
// text, as on DOS, and beside it one line on standard error that names the heap as the cause.
TEST_F(PlayTest, AHeapTooSmallIsToldBesideWhatTheProgramSays) {
  const auto rounded = [](uintmax_t bytes) { return (bytes + 7) / 8 * 8; };
  const uintmax_t driver = rounded(fs::file_size(Path("EGAVGA.BGI")) + 4096);
  const uintmax_t font = rounded(fs::file_size(Path("LITT.CHR")));
  const uintmax_t box = rounded(11962);
  struct Case {
    uintmax_t heap;
    int status;
    std::string out;
    uintmax_t refused;
  };
  const std::string bgi = "BGI Error: Graphics not initialized (use InitGraph)\n";
  const Case cases[] = {
      {0, 1, bgi, driver},
      {1000, 1, bgi, driver},
      {driver + font, 203, "Runtime error 203 at 0000:0047.\n", box},
      {driver + box + font - 8, 0, "", font},
  };
  Write("hello.play", kHello);
  for (const Case& c : cases) {
    const Ran outcome = Play({"--heap", std::to_string(c.heap), "hello.play"});
    EXPECT_EQ(outcome.status, c.status) << c.heap;
    EXPECT_EQ(outcome.out, c.out) << c.heap;
    EXPECT_EQ(outcome.err, "entrybox-play: the heap was too small: a request for " +
                               std::to_string(c.refused) +
                               " bytes did not fit in the DOS heap of " + std::to_string(c.heap) +
                               " bytes (--heap)\n")
        << c.heap;
  }
  const Ran enough = Play({"--heap", std::to_string(driver + box + font), "hello.play"});
  EXPECT_EQ(enough.status, 0);
  EXPECT_EQ(enough.err, "");
}

// ---- Refusals before the program starts ----------------------------------------------------

struct RefusalCase {
  const char* name;
  std::vector<std::string> args;
  const char* script;  // written as s.play
  const char* named;   // what the message must mention
};

void PrintTo(const RefusalCase& c, std::ostream* os) {
  *os << c.name;
}

class RefusalTest : public PlayTest, public testing::WithParamInterface<RefusalCase> {};

// A valid script whose first step writes a file: if the program ran at all, it would be there.
constexpr const char* kSnapFirst = "snap early.png\nwait 0\nkey Enter\nwait 300\nkey Esc\nwait 1\n";

TEST_P(RefusalTest, Exit2NamingTheFaultAndNothingWritten) {
  const RefusalCase& c = GetParam();
  Write("s.play", c.script);
  std::vector<std::string> args = {"--trace", "t.txt", "--final", "f.png"};
  args.insert(args.end(), c.args.begin(), c.args.end());
  const Ran outcome = Play(args);
  EXPECT_EQ(outcome.status, 2);
  EXPECT_NE(outcome.err.find(c.named), std::string::npos) << outcome.err;
  EXPECT_EQ(outcome.out, "");
  for (const char* file : {"early.png", "t.txt", "f.png"}) EXPECT_FALSE(Exists(file)) << file;
}

INSTANTIATE_TEST_SUITE_P(
    Runner, RefusalTest,
    testing::Values(
        RefusalCase{
            "unknown_command", {"s.play"}, "snap early.png\nwait 0\nfrobnicate\n", "s.play:3:"},
        RefusalCase{
            "code_out_of_range", {"s.play"}, "snap early.png\nwait 0\ncode 256\n", "s.play:3:"},
        RefusalCase{"unknown_key", {"s.play"}, "snap early.png\nkey Enterr\n", "s.play:2:"},
        RefusalCase{"recording_cut_short",
                    {"s.play"},
                    "snap early.png\nwait 0\ntype a\nwait 12.5\nkey Ctrl-",
                    "s.play:5:"},
        RefusalCase{"garbage_byte",
                    {"s.play"},
                    "snap early.png\nwait 0\ntype \x7f\n",
                    "s.play:3: byte 0x7F"},
        RefusalCase{"unknown_option", {"--bogus", "s.play"}, kSnapFirst, "--bogus"},
        RefusalCase{"heap_not_a_number", {"--heap", "abc", "s.play"}, kSnapFirst, "abc"},
        RefusalCase{"missing_script",
                    {"absent.play"},
                    kSnapFirst,
                    "cannot read script 'absent.play': No such file or directory"},
        RefusalCase{
            "script_is_a_folder", {"."}, kSnapFirst, "cannot read script '.': Is a directory"},
        RefusalCase{"trace_without_a_file", {"s.play", "--trace"}, kSnapFirst, "--trace"},
        RefusalCase{"heap_too_large", {"--heap", "1000000000", "s.play"}, kSnapFirst, "1000000000"},
        RefusalCase{
            "too_much_time", {"s.play"}, "snap early.png\nwait 1000000000\nwait 1\n", "s.play:3:"}),
    [](const testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

// Outputs that would write nothing, or not what their names say, or over each other or the
// script, are refused before anything runs: one line naming them, the usage line, exit 2.
TEST_F(PlayTest, OutputsThatCouldNotBeWhatTheySayAreRefused) {
  Write("s.play", kSnapFirst);
  fs::create_symlink("s.play", Path("link.play"));
  struct Case {
    std::vector<std::string> args;  // before the script
    std::string line;
  };
  const Case cases[] = {
      {{"--final", ""}, "--final needs a file name"},
      {{"--trace", ""}, "--trace needs a file name (or - for standard output)"},
      {{"--movie", ""}, "--movie needs a file name"},
      {{"--shots", ""}, "--shots needs a folder name"},
      {{"--dir", ""}, "--dir needs a folder name"},
      {{"--movie", "m.png"}, "--movie writes a GIF file, which 'm.png' does not name"},
      {{"--final", "f.gif"}, "--final writes a PNG file, which 'f.gif' does not name"},
      {{"--final", "f.JPG"}, "--final writes a PNG file, which 'f.JPG' does not name"},
      {{"--trace", "o.txt", "--final", "o.txt"},
       "--final 'o.txt' is the same file as --trace 'o.txt'; give each output a file of its own"},
      {{"--final", "a/../o.png", "--trace", "o.png"},
       "--final 'a/../o.png' is the same file as --trace 'o.png'; give each output a file of its "
       "own"},
      {{"--trace", "s.play"},
       "--trace 's.play' is the same file as the script 's.play'; give each output a file of its "
       "own"},
      {{"--movie", "link.play"},
       "--movie 'link.play' is the same file as the script 's.play'; give each output a file of "
       "its own"},
      {{"--trace", "a.txt", "--trace", "b.txt"},
       "--trace is given twice ('a.txt' and 'b.txt'); it takes one FILE"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.args;
    args.push_back("s.play");
    const Ran outcome = Play(args);
    EXPECT_EQ(outcome.status, 2) << c.line;
    EXPECT_EQ(outcome.err,
              "entrybox-play: " + c.line + "\nusage: entrybox-play [OPTION]... [SCRIPT]\n");
    EXPECT_FALSE(Exists("early.png")) << c.line;
  }
  // Names of no other image format, and devices that take any number of writers, are taken.
  const Ran taken = Play({"--movie", "m.anim", "--final", "F.PNG", "s.play"});
  EXPECT_EQ(taken.status, 0) << taken.err;
  EXPECT_EQ(Read("m.anim").substr(0, 6), "GIF89a");
  EXPECT_TRUE(ReadPalettePng(Path("F.PNG")));
  const Ran devices = Play({"--final", "/dev/null", "--trace", "/dev/null", "s.play"});
  EXPECT_EQ(devices.status, 0) << devices.err;
}

// The trace, the final screen and the movie go into folders they make, as the snaps do: the
// demo as tools/dev demo runs it, from a folder without screens/.
TEST_F(PlayTest, OutputsMakeTheirFolders) {
  const Ran outcome =
      Play({"--trace", "screens/hello.trace", "--final", "screens/final.png", "--movie",
            "screens/hello.gif", ENTRYBOX_SOURCE_DIR "/demo/hello.play"});
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_TRUE(Read("screens/hello.trace").ends_with("\n1700 exit 0\n")) << "the trace, whole";
  EXPECT_TRUE(ReadPalettePng(Path("screens/final.png")));
  EXPECT_EQ(Read("screens/hello.gif").substr(0, 6), "GIF89a");
  const Ran deeper = Play({"--trace", "a/b/t.txt", "--final", "c/f.png", "--movie", "d/e/m.gif",
                           ENTRYBOX_SOURCE_DIR "/demo/hello.play"});
  EXPECT_EQ(deeper.status, 0) << deeper.err;
  for (const char* file : {"a/b/t.txt", "c/f.png", "d/e/m.gif"}) EXPECT_TRUE(Exists(file)) << file;
}

// Without a script's name the runner reads standard input, as a filter does, unless that is a
// terminal, where it says what it needs.
TEST_F(PlayTest, WithoutAScriptItReadsStandardInputUnlessThatIsATerminal) {
  const Ran piped = PlayPiped("--trace t.txt", kHello);
  EXPECT_EQ(piped.status, 0) << piped.err;
  EXPECT_TRUE(Read("t.txt").ends_with("\n1800 exit 0\n")) << "the trace, whole";
  EXPECT_TRUE(Exists("typed.png"));
  const Ran redirected = Play({"--final", "f.png"}, kHello);
  EXPECT_EQ(redirected.status, 0) << redirected.err;
  EXPECT_TRUE(Exists("f.png"));

  const int terminal = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(terminal, 0);
  ASSERT_EQ(grantpt(terminal), 0);
  ASSERT_EQ(unlockpt(terminal), 0);
  const Ran asked =
      RunIn(Path("."), kRunner, {"--trace", "u.txt"}, ChildEnvironment(), ptsname(terminal));
  close(terminal);
  EXPECT_EQ(asked.status, 2);
  EXPECT_EQ(asked.err,
            "entrybox-play: no script given (name a file, or - or a pipe for standard input)\n"
            "usage: entrybox-play [OPTION]... [SCRIPT]\n");
  EXPECT_FALSE(Exists("u.txt"));
}

// A script that cannot be read at all, or whose line is beyond the runner's limits: one line,
// exit 2, before the program starts.
TEST_F(PlayTest, UnreadableOrOversizedScriptsAreOneLineAndExit2) {
  Write("long.play", "snap early.png\ntype " + std::string(kScriptMaxLineBytes, 'a') + "\n");
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string stdinPath;
    const char* message;
  };
  const Case cases[] = {
      {"standard input a folder",
       {"-"},
       ".",
       "entrybox-play: cannot read script 'standard input': Is a directory\n"},
      {"a line too long",
       {"long.play"},
       ".stdin",
       "entrybox-play: long.play:2: a line may be at most 4096 bytes long\n"},
  };
  for (const Case& c : cases) {
    const Ran outcome = Play(c.args, "", c.stdinPath);
    EXPECT_EQ(outcome.status, 2) << c.name;
    EXPECT_EQ(outcome.err, c.message) << c.name;
    EXPECT_FALSE(Exists("early.png")) << c.name;
  }
}

// Every output that cannot be written (a full device, a folder that cannot be made, standard
// output on a full device) is named with the system's reason and gives exit 2; no
// file is left half-written, and no temporary file stays beside it.
TEST_F(PlayTest, OutputsThatCannotBeWrittenAreReportedWithTheReason) {
  const std::string full = "No space left on device";
  Write("hello.play", kHello);
  Write("snapfull.play", "snap full\n" + std::string(kHello));
  Write("snapunder.play", "wait 0\nsnap hello.play/s.png\n" + std::string(kHello));
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string stdoutPath, message;
  };
  const Case cases[] = {
      {"trace on a full device",
       {"--trace", "/dev/full", "hello.play"},
       "",
       "cannot write '/dev/full': " + full},
      {"trace under a file",
       {"--trace", "hello.play/t.txt", "hello.play"},
       "",
       "cannot write 'hello.play/t.txt': cannot make folder 'hello.play': Not a directory"},
      {"final on a full device",
       {"--final", "/dev/full", "hello.play"},
       "",
       "cannot write '/dev/full': " + full},
      {"final under a file",
       {"--final", "hello.play/f.png", "hello.play"},
       "",
       "cannot write 'hello.play/f.png': cannot make folder 'hello.play': Not a directory"},
      {"snap on a full device",
       {"--shots", "/dev", "snapfull.play"},
       "",
       "snapfull.play:1: cannot write '/dev/full': " + full},
      {"snap under a file",
       {"snapunder.play"},
       "",
       "snapunder.play:2: cannot write 'hello.play/s.png': cannot make folder 'hello.play': "
       "Not a directory"},
      {"standard output full",
       {"--heap", "100", "hello.play"},
       "/dev/full",
       "the heap was too small: a request for 4168 bytes did not fit in the DOS heap of 100 "
       "bytes (--heap)\nentrybox-play: cannot write standard output: " +
           full},
      {"movie on a full device",
       {"--movie", "/dev/full", "hello.play"},
       "",
       "cannot write '/dev/full': " + full},
      {"movie under a file",
       {"--movie", "hello.play/m.gif", "hello.play"},
       "",
       "cannot write 'hello.play/m.gif': cannot make folder 'hello.play': Not a directory"},
      {"movie over a folder",
       {"--movie", "snapdir", "hello.play"},
       "",
       "cannot write 'snapdir': Is a directory"},
  };
  fs::create_directory(Path("snapdir"));
  for (const Case& c : cases) {
    const Ran outcome = Play(c.args, "", ".stdin", c.stdoutPath);
    EXPECT_EQ(outcome.status, 2) << c.name;
    EXPECT_EQ(outcome.err, "entrybox-play: " + c.message + "\n") << c.name;
    for (const auto& entry : fs::directory_iterator(Path("."))) {
      EXPECT_NE(entry.path().filename().string().rfind(".entrybox-", 0), 0u)
          << c.name << ": " << entry.path();
    }
  }
}

// ---- Input and output files -----------------------------------------------------------------

TEST_F(PlayTest, DashReadsTheScriptFromStandardInput) {
  const Ran outcome = Play({"--trace", "t.txt", "-"}, kHello);
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_TRUE(Exists("typed.png"));
  EXPECT_EQ(Lines(Read("t.txt")).back(), "1800 exit 0");
}

TEST_F(PlayTest, TraceHasOneTimedEventALine) {
  Write("hello.play", kHello);
  ASSERT_EQ(Play({"--trace", "t.txt", "hello.play"}).status, 0);
  const std::regex kLine(
      "^[0-9]+(\\.[0-9]+)? (sound [0-9]+|nosound|beep|graphics on|graphics off|exit [0-9]+)$");
  const std::vector<std::string> lines = Lines(Read("t.txt"));
  ASSERT_FALSE(lines.empty());
  for (const std::string& line : lines) EXPECT_TRUE(std::regex_match(line, kLine)) << line;
  EXPECT_EQ(lines.front(), "0 graphics on");
  EXPECT_EQ(lines[1], "200 sound 100");
  EXPECT_EQ(lines[2], "203 nosound");
  EXPECT_EQ(lines[lines.size() - 2], "1800 graphics off");
  EXPECT_EQ(lines.back(), "1800 exit 0");
}

// The PNGs are 640 x 480 in the 16 standard colours, a pixel's value its colour number: the
// same numbers the screen held when the demo runs in this process.
TEST_F(PlayTest, FinalAndSnapPngsHoldColourNumbersInTheStandardPalette) {
  Write("hello.play", kHello);
  ASSERT_EQ(Play({"--final", "final.png", "hello.play"}).status, 0);

  const auto [here, snaps] = PlaySnaps(Steps(kHello), EntryBoxDemo);
  ASSERT_EQ(here.exitCode, 0);
  ASSERT_EQ(snaps.size(), 1u);

  const std::vector<PngRgb> standard = StandardPalette();
  const std::pair<const char*, const PalettePng*> kFiles[] = {{"typed.png", &snaps[0]},
                                                              {"final.png", &here.finalScreen}};
  for (const auto& [name, screen] : kFiles) {
    const std::optional<PalettePng> png = ReadPalettePng(Path(name));
    ASSERT_TRUE(png) << name;
    EXPECT_EQ(png->width, 640);
    EXPECT_EQ(png->height, 480);
    ASSERT_EQ(png->palette.size(), 16u) << name;
    for (size_t i = 0; i < 16; ++i) {
      EXPECT_EQ(png->palette[i].r, standard[i].r) << name << " colour " << i;
      EXPECT_EQ(png->palette[i].g, standard[i].g) << name << " colour " << i;
      EXPECT_EQ(png->palette[i].b, standard[i].b) << name << " colour " << i;
    }
    EXPECT_TRUE(SameScreen(std::string("play_") + name, *png, *screen));
  }
  const std::optional<PalettePng> typed = ReadPalettePng(Path("typed.png"));
  ASSERT_TRUE(typed);
  EXPECT_EQ(typed->pixels[0], 3) << "the cyan frame";
  EXPECT_EQ(typed->pixels[70 * 640 + 410], 15) << "the box's white top-right corner";
  EXPECT_EQ(typed->pixels[90 * 640 + 300], 4) << "the red field";
}

TEST_F(PlayTest, TraceDashGoesToStandardOutput) {
  Write("hello.play", kHello);
  Write("again.play", kHello);
  ASSERT_EQ(Play({"--trace", "t.txt", "hello.play"}).status, 0);
  const Ran outcome = Play({"--trace", "-", "again.play"});
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(outcome.out, Read("t.txt"));
  EXPECT_EQ(Lines(outcome.out).back(), "1800 exit 0");
}

// The demo as the README runs it: from a folder with the data files, writing its screenshots
// into screens/, which it makes itself; the README's copy of the script is the file.
TEST_F(PlayTest, TheDemoScriptMakesItsFolderAndTheReadmeShowsItWhole) {
  const std::string script = ENTRYBOX_SOURCE_DIR "/demo/hello.play";
  const Ran outcome = Play({script});
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  for (const char* shot : {"screens/1-empty-box.png", "screens/2-typed-hello.png"}) {
    EXPECT_TRUE(ReadPalettePng(Path(shot))) << shot;
  }

  const std::vector<std::string> readme = Lines(ReadText(ENTRYBOX_SOURCE_DIR "/README.md"));
  const auto example = std::find(readme.begin(), readme.end(), "Example (`demo/hello.play`):");
  ASSERT_NE(example, readme.end()) << "the README has no example script";
  std::string copy;
  for (auto line = example + 2; line != readme.end() && line->starts_with("    "); ++line) {
    copy += line->substr(4) + "\n";
  }
  EXPECT_EQ(copy, ReadText(script));
}

TEST_F(PlayTest, KeysBeforeTheFirstWaitAreFlushedByTheBox) {
  const std::string rest = "wait 0\ntype ok\nwait 1000\nkey Enter\nwait 500\nkey Esc\nwait 100\n";
  Write("clean.play", rest);
  Write("early.play", "type junk\n" + rest);
  ASSERT_EQ(Play({"--final", "clean.png", "--trace", "clean.txt", "clean.play"}).status, 0);
  ASSERT_EQ(Play({"--final", "early.png", "--trace", "early.txt", "early.play"}).status, 0);
  EXPECT_EQ(Read("early.png"), Read("clean.png"));
  EXPECT_EQ(Read("early.txt"), Read("clean.txt"));
}

// ---- The snap folder -----------------------------------------------------------------------

// A script's snaps stay inside the snap folder (the current directory, or --shots DIR): a path
// that is absolute (on Windows too), climbs out with "..", or names a folder is
// refused, and so is one onto the script, a data file or another output; each with exit 2 and
// the script's line, and nothing written where the snap pointed.
TEST_F(PlayTest, SnapsStayInsideTheSnapFolder) {
  fs::create_directories(Path("box/sub"));
  const std::vector<uint8_t> driver = ReadBytes(Path("EGAVGA.BGI"));
  const SnapCase cases[] = {
      {"/tmp/x.png",
       {},
       "snap takes a path inside the snap folder, not an absolute one: '/tmp/x.png'"},
      {"\\\\server\\x.png",
       {},
       "snap takes a path inside the snap folder, not an absolute one: '\\\\server\\x.png'"},
      {"C:x.png", {}, "snap takes a path inside the snap folder, not one on a drive: 'C:x.png'"},
      {"../x.png", {}, "snap cannot climb out of the snap folder with '..': '../x.png'"},
      {"..\\x.png", {}, "snap cannot climb out of the snap folder with '..': '..\\x.png'"},
      {"sub/../../x.png",
       {"--shots", "box"},
       "snap cannot climb out of the snap folder with '..': 'sub/../../x.png'"},
      {"sub/", {"--shots", "box"}, "snap names a folder, not a file: 'sub/'"},
      {".", {}, "snap names a folder, not a file: '.'"},
      {"EGAVGA.BGI", {}, "snap 'EGAVGA.BGI' would write over the data file EGAVGA.BGI"},
      {"./s.play", {}, "snap './s.play' would write over the script being played"},
      {"t.txt", {"--trace", "t.txt"}, "snap 't.txt' would write over the --trace file"},
      {"f.png", {"--final", "f.png"}, "snap 'f.png' would write over the --final file"},
  };
  for (const SnapCase& c : cases) ExpectRefused(c);
  EXPECT_EQ(ReadBytes(Path("EGAVGA.BGI")), driver);
  for (const char* file : {"x.png", "box/x.png"}) EXPECT_FALSE(Exists(file)) << file;

  // Inside the folder, in folders it makes; and the folder itself anywhere the command line
  // names it.
  Write("s.play", "wait 0\nsnap sub/a.png\nsnap new/deeper/b.png\n" + std::string(kHello));
  const Ran inside = Play({"--shots", Path("box"), "s.play"});
  EXPECT_EQ(inside.status, 0) << inside.err;
  for (const char* file : {"box/sub/a.png", "box/new/deeper/b.png", "box/typed.png"}) {
    EXPECT_TRUE(ReadPalettePng(Path(file))) << file;
  }
  const Ran made = Play({"--shots", "fresh/shots", "s.play"});
  EXPECT_EQ(made.status, 0) << made.err;
  EXPECT_TRUE(ReadPalettePng(Path("fresh/shots/sub/a.png"))) << "the folder, made as needed";
}

// Nor does a snap leave the folder through a symbolic link inside it, or follow a loop of them;
// a link that stays inside leads where it points. (Windows's links need a privilege a user
// seldom has: the system's tests show what a path names there.)
TEST_F(PlayTest, SnapsDoNotLeaveTheSnapFolderThroughLinks) {
  fs::create_directories(Path("box/sub"));
  fs::create_directories(Path("outside"));
  fs::create_directory_symlink("../outside", Path("box/out"));
  fs::create_directory_symlink("sub", Path("box/in"));
  fs::create_symlink("../outside/file.png", Path("box/link.png"));
  fs::create_symlink("loop.png", Path("box/loop.png"));
  const SnapCase cases[] = {
      {"out/x.png",
       {"--shots", "box"},
       "snap 'out/x.png' leads out of the snap folder through a symbolic link"},
      {"link.png",
       {"--shots", "box"},
       "snap 'link.png' leads out of the snap folder through a symbolic link"},
      {"loop.png",
       {"--shots", "box"},
       "snap 'loop.png' cannot be followed to its place (a loop of symbolic links, or a folder "
       "that cannot be looked in)"},
  };
  for (const SnapCase& c : cases) ExpectRefused(c);
  EXPECT_TRUE(fs::is_empty(Path("outside")));
  EXPECT_TRUE(fs::is_symlink(Path("box/link.png")));

  Write("s.play", "wait 0\nsnap in/a.png\n" + std::string(kHello));
  const Ran inside = Play({"--shots", Path("box"), "s.play"});
  EXPECT_EQ(inside.status, 0) << inside.err;
  EXPECT_TRUE(ReadPalettePng(Path("box/sub/a.png"))) << "through the link inside the folder";
}

// ---- Pipes and signals ----------------------------------------------------------------------

// An output onto a pipe that nothing reads (the trace, the final screen, the movie, a snap) is
// refused at once with the reason, never waited on; with a reader, it goes through the pipe.
TEST_F(PlayTest, OutputsOntoAPipeNeverWaitForAReader) {
  ASSERT_EQ(mkfifo(Path("p.fifo").c_str(), 0600), 0);
  Write("hello.play", kHello);
  Write("snap.play", "wait 0\nsnap p.fifo\n" + std::string(kHello));
  const std::string refused = "cannot write 'p.fifo': it is a pipe that nothing reads from\n";
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  const Case cases[] = {
      {{"--trace", "p.fifo", "hello.play"}, "entrybox-play: " + refused},
      {{"--final", "p.fifo", "hello.play"}, "entrybox-play: " + refused},
      {{"--movie", "p.fifo", "hello.play"}, "entrybox-play: " + refused},
      {{"snap.play"}, "entrybox-play: snap.play:2: " + refused},
  };
  for (const Case& c : cases) {
    const Ran outcome = Play(c.args);
    EXPECT_EQ(outcome.status, 2) << c.args.front();
    EXPECT_EQ(outcome.err, c.err) << c.args.front();
  }

  ASSERT_EQ(Play({"--trace", "t.txt", "hello.play"}).status, 0);
  const int reader = open(Path("p.fifo").c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  const Ran through = Play({"--trace", "p.fifo", "hello.play"});
  EXPECT_EQ(through.status, 0) << through.err;
  std::string got;
  char buffer[4096];
  for (ssize_t n; (n = read(reader, buffer, sizeof buffer)) > 0;) got.append(buffer, n);
  close(reader);
  EXPECT_EQ(got, Read("t.txt"));
}

// Stopped by SIGINT, SIGTERM or SIGHUP in the middle of a run (its script still coming through
// a pipe), the runner ends by that signal, and no temporary file of its outputs stays: on a
// file system that holds unnamed files, and on one that does not, where the trace is a hidden
// temporary file while it is written. Killed, it leaves nothing where files can be unnamed.
TEST_F(PlayTest, StoppedInTheMiddleItLeavesNoTemporaryFile) {
  ASSERT_EQ(mkfifo(Path("script.fifo").c_str(), 0600), 0);
  const auto poll = [](const auto& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done() && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return done();
  };
  const auto hidden = [&] {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(Path("out"))) {
      if (entry.path().filename().string().starts_with(".")) {
        names.push_back(entry.path().filename().string());
      }
    }
    return names;
  };
  for (const bool unnamed : {true, false}) {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGKILL}) {
      if (!unnamed && signal == SIGKILL) continue;  // the man page says what may stay then
      const std::string name = std::string(unnamed ? "unnamed " : "named ") + strsignal(signal);
      fs::remove_all(Path("out"));
      fs::create_directory(Path("out"));
      const int script = open(Path("script.fifo").c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
      ASSERT_GE(script, 0);
      const std::string start = "wait 0\ntype ab\nsnap out/early.png\nwait 300\n";
      ASSERT_EQ(write(script, start.data(), start.size()), static_cast<ssize_t>(start.size()));
      std::vector<std::string> env = ChildEnvironment();
      if (!unnamed) {
        env.push_back("LD_PRELOAD=" ENTRYBOX_NOUNNAMED);
        for (std::string& entry : env) {
          if (entry.starts_with("ASAN_OPTIONS=")) entry += ":verify_asan_link_order=0";
        }
      }
      Process runner({kRunner,
                      {"--trace", "out/t.txt", "--final", "out/f.png", "--movie", "out/m.gif", "-"},
                      env,
                      Path("."),
                      Path("run.out"),
                      Path("run.err"),
                      -1,
                      Path("script.fifo")});
      ASSERT_TRUE(runner.Started());
      EXPECT_TRUE(poll([&] { return Exists("out/early.png"); })) << name << Read("run.err");
      if (!unnamed) {
        EXPECT_EQ(hidden().size(), 1u) << name << ": the trace, while it is written";
      }
      ASSERT_TRUE(runner.Signal(signal)) << name;
      EXPECT_EQ(runner.Wait(std::chrono::seconds(20)), std::optional<int>(-signal)) << name;
      close(script);
      EXPECT_EQ(hidden(), std::vector<std::string>{}) << name;
      for (const char* output : {"out/t.txt", "out/f.png", "out/m.gif"}) {
        EXPECT_FALSE(Exists(output)) << name << ": " << output;
      }
      EXPECT_TRUE(ReadPalettePng(Path("out/early.png"))) << name << ": the snap stays whole";
      EXPECT_EQ(Read("run.err"), "") << name;
    }
  }
}

// ---- Scripts of any length ------------------------------------------------------------------

// The runner reads the script as the run goes and writes the trace as it happens: what it
// writes for a long script, from a file or a pipe, into a file or standard output, is the
// trace of the same run held in memory here.
TEST_F(PlayTest, ALongScriptsTraceIsTheRunsWhereverItGoes) {
  std::string script = "wait 0\n";
  for (int i = 0; i < 2500; ++i) script += "type a\nwait 400\nkey Backspace\nwait 400\n";
  script += "key Enter\nwait 1000\nkey Esc\nwait 100\n";
  Write("long.play", script);
  const std::string here = FormatTrace(::Play(script, EntryBoxDemo).trace);
  ASSERT_GT(here.size(), 65536u) << "longer than the writer's buffer";
  ASSERT_EQ(Play({"--trace", "file.txt", "long.play"}).status, 0);
  EXPECT_EQ(Read("file.txt"), here);
  const Ran piped = PlayPiped("--trace - -", script);
  EXPECT_EQ(piped.status, 0) << piped.err;
  EXPECT_EQ(piped.out, here);
}

// A file is read through before the program starts, so its faults stop the run before it
// begins (RefusalTest); a pipe can be read only once, and a fault in it stops the run when it
// is reached: exit 2 naming the line, the snapshots before it written, no trace, no final.
TEST_F(PlayTest, AFaultInAPipedScriptStopsTheRunWhereItIs) {
  const std::string script = "wait 0\nsnap early.png\nwait 300\nfrobnicate\nsnap late.png\n";
  const Ran outcome = PlayPiped("--trace t.txt --final f.png -", script);
  EXPECT_EQ(outcome.status, 2);
  EXPECT_EQ(outcome.err, "entrybox-play: -:4: unknown command 'frobnicate'\n");
  EXPECT_TRUE(Exists("early.png"));
  for (const char* file : {"late.png", "t.txt", "f.png"}) EXPECT_FALSE(Exists(file)) << file;
}

}  // namespace
