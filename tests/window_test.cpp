// End-to-end tests of the entrybox window: the real program on a private Xvfb, typed at with
// real key events from xdotool, its window grabbed and scaled down to the 640 x 480 screen and
// compared with the headless runner's screen for the same keys; its exit codes, and the key
// clicks it played into SDL's disk audio file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "demo/demo.h"
#include "hosts/kit/screen/png.h"
#include "hosts/kit/script/script.h"
#include "tests/testkit/files.h"
#include "tests/testkit/playkit.h"
#include "tests/testkit/screens.h"
#include "tests/testkit/xdisplay.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr milliseconds kPatience(20'000);  // for anything a loaded machine may be slow at
constexpr int kRate = 48'000;              // audio samples a second

const std::string kProgram = ENTRYBOX_BUILD_DIR "/entrybox";

// The screen the headless runner shows after Script's keys (one key a line, each given time to
// be taken), Enter, and a second to draw the result.
PalettePng HeadlessResult(const std::vector<std::string>& keys) {
  std::string script = "wait 500\n";
  for (const std::string& key : keys) script += key + "\nwait 250\n";
  script += "key Enter\nwait 1000\nsnap result.png\nkey Esc\nwait 100\n";
  const ScriptedRun run = PlaySnaps(Steps(script), EntryBoxDemo);
  EXPECT_EQ(run.result.exitCode, 0) << script;
  return run.snaps.empty() ? PalettePng{} : run.snaps.front();
}

// The environment entrybox runs in: the child's own, DISPLAY=Display unless that is empty, and
// SDL's audio driver Driver, which for "disk" writes the sound to the file Audio.
std::vector<std::string> ProgramEnvironment(const std::string& display, const std::string& driver,
                                            const std::string& audio = "") {
  std::vector<std::string> env = ChildEnvironment();
  if (!display.empty()) env.push_back("DISPLAY=" + display);
  env.push_back("SDL_AUDIODRIVER=" + driver);
  if (driver == "disk") env.push_back("SDL_DISKAUDIOFILE=" + audio);
  return env;
}

// One click of the speaker in the audio: where it is loud, and how loud.
struct Click {
  size_t first = 0;    // first sample above half the peak
  size_t length = 0;   // samples from the first to the last above half the peak
  int peak = 0;        // the largest magnitude
  bool steady = true;  // every sample from the first to the last is above half the peak
};

// The clicks in signed 16-bit little-endian mono samples: runs of sound separated by more
// than Gap samples (20 ms unless given) of (near-)silence.
std::vector<Click> Clicks(const std::vector<uint8_t>& bytes, size_t gap = kRate / 50) {
  constexpr int kQuiet = 64;  // ringing and rounding below this count as silence
  std::vector<int> level;
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    level.push_back(std::abs(static_cast<int16_t>(bytes[i] | bytes[i + 1] << 8)));
  }
  std::vector<Click> clicks;
  for (size_t i = 0; i < level.size();) {
    if (level[i] <= kQuiet) {
      ++i;
      continue;
    }
    size_t end = i + 1;  // one past the run's last loud sample
    for (size_t j = end; j < level.size() && j < end + gap; ++j) {
      if (level[j] > kQuiet) end = j + 1;
    }
    Click click;
    for (size_t j = i; j < end; ++j) click.peak = std::max(click.peak, level[j]);
    size_t last = i;
    click.first = end;
    for (size_t j = i; j < end; ++j) {
      if (2 * level[j] <= click.peak) continue;
      click.first = std::min(click.first, j);
      last = j;
    }
    click.length = last - click.first + 1;
    for (size_t j = click.first; j <= last; ++j) click.steady &= 2 * level[j] > click.peak;
    clicks.push_back(click);
    i = end;
  }
  return clicks;
}

// Each case starts its own Xvfb, so cases may run side by side without taking each other's
// focus.
class WindowTest : public testing::Test {
 protected:
  void SetUp() override {
    if (FindOnPath("Xvfb").empty() || FindOnPath("xdotool").empty()) {
      FAIL() << "Xvfb or xdotool is missing: install xvfb and xdotool";
    }
    x_ = std::make_unique<XDisplay>();
    ASSERT_EQ(x_->Error(), "");
  }

  // Starts entrybox with Args on the display, its sound going to SDL's audio driver Driver
  // ("disk": to Audio()), finds its window, waits for the entry box and gives the window the
  // focus.
  void Start(const std::vector<std::string>& args = {}, const std::string& driver = "disk",
             const std::vector<std::string>& moreEnvironment = {}) {
    std::vector<std::string> env = Environment(driver);
    env.insert(env.end(), moreEnvironment.begin(), moreEnvironment.end());
    program_ = std::make_unique<Process>(Process::Options{
        kProgram, args, env, ENTRYBOX_BUILD_DIR, File("out"), File("err"), -1});
    ASSERT_TRUE(program_->Started());
    window_ = x_->WaitForWindow("entrybox", kPatience);
    ASSERT_NE(window_, 0u) << "no window named entrybox; standard error: " << ReadText(File("err"));
    std::optional<RgbImage> grab;
    Unscaled shown;
    ASSERT_TRUE(Poll([&] {
      shown = Shown(&grab);
      return shown.screen && BoxOpen(*shown.screen);
    })) << "the entry box's red field never showed; "
        << shown.why;
    EXPECT_EQ(x_->TopLevels("entrybox").size(), 1u);
    if (args.empty()) {
      const int s = WindowScale(grab->width, grab->height);
      EXPECT_EQ(grab->width, 640 * s);
      EXPECT_EQ(grab->height, 480 * s);
    }
    ASSERT_TRUE(x_->Focus(window_, kPatience));
  }

  // The program's window as it is now. SDL may replace the window it opened first by a new one
  // (to render to it another way), so a window that has gone is looked for again by name.
  std::optional<RgbImage> GrabWindow() {
    std::optional<RgbImage> grab = x_->Grab(window_);
    const std::vector<XWindow> found = grab ? std::vector<XWindow>{} : x_->TopLevels("entrybox");
    if (!found.empty()) {
      window_ = found.front();
      grab = x_->Grab(window_);
    }
    return grab;
  }

  // The screen the window shows now, or why it shows none, read in the standard palette: the
  // colours of the headless runner's screens, which the window must show exactly. Grabbed,
  // when given, gets the grab it was read from.
  Unscaled Shown(std::optional<RgbImage>* grabbed = nullptr) {
    const std::optional<RgbImage> grab = GrabWindow();
    if (grabbed) *grabbed = grab;
    if (!grab) return {std::nullopt, "the window cannot be grabbed"};
    return Unscale(*grab, StandardPalette());
  }
  // Whether Screen shows the entry box: its red field at (200, 90).
  static bool BoxOpen(const PalettePng& screen) { return screen.pixels[90 * 640 + 200] == 4; }

  // The environment the program runs in on this display, its sound going to SDL's audio
  // driver Driver ("disk": to Audio()).
  std::vector<std::string> Environment(const std::string& driver) const {
    return ProgramEnvironment(x_->Name(), driver, Audio());
  }

  // Runs xdotool on the display; a test failure when it fails.
  void Xdo(const std::vector<std::string>& args) {
    EXPECT_EQ(x_->XdoTool(args), 0) << args.front() << " " << args.back();
  }

  // Types the recording tests' keys at irregular moments: two at once, one inside a blink
  // delay, Burst faster than the box takes keys, then Backspace.
  void TypeAtIrregularMoments(const std::string& burst);

  // Polls the window until it shows Expected, scaled down; on timeout the last screen it
  // showed is compared so that both are written out, or why it showed none.
  testing::AssertionResult Shows(const std::string& name, const PalettePng& expected, int width = 0,
                                 int height = 0) {
    Unscaled shown;
    std::optional<RgbImage> grab;
    const bool same = Poll([&] {
      grab = GrabWindow();
      if (!grab) return false;
      shown = Unscale(*grab, expected.palette);
      return (width == 0 || (grab->width == width && grab->height == height)) && shown.screen &&
             shown.screen->pixels == expected.pixels;
    });
    if (same) return testing::AssertionSuccess();
    if (!grab) return testing::AssertionFailure() << name << ": the window cannot be grabbed";
    if (width != 0 && (grab->width != width || grab->height != height)) {
      return testing::AssertionFailure() << name << ": the window is " << grab->width << "x"
                                         << grab->height << ", not " << width << "x" << height;
    }
    if (!shown.screen) {
      const std::string path = ENTRYBOX_BUILD_DIR "/test-screens/" + name + ".window.png";
      const std::optional<PalettePng> png = AsPalettePng(*grab);
      std::filesystem::create_directories(ENTRYBOX_BUILD_DIR "/test-screens");
      const bool written = png && WritePalettePng(path, *png);
      return testing::AssertionFailure()
             << name << ": " << shown.why << (written ? "\n  window: " + path : "");
    }
    return SameScreen(name, *shown.screen, expected);
  }

  // Calls Done until it is true, for up to kPatience.
  template <typename Done>
  static bool Poll(Done done) {
    const Clock::time_point deadline = Clock::now() + kPatience;
    while (!done()) {
      if (Clock::now() > deadline) return false;
      std::this_thread::sleep_for(milliseconds(50));
    }
    return true;
  }

  // Whether the disk audio holds Count clicks, each a steady pulse of 2 to 5 ms (the click is
  // 3 ms).
  testing::AssertionResult ClicksAreRight(size_t count) const {
    const std::vector<Click> clicks = Clicks(ReadBytes(Audio()));
    testing::AssertionResult result = testing::AssertionSuccess();
    if (clicks.size() != count) {
      result = testing::AssertionFailure() << clicks.size() << " clicks, not " << count << "; ";
    }
    for (const Click& click : clicks) {
      if (click.length >= size_t{2 * kRate / 1000} && click.length <= size_t{5 * kRate / 1000} &&
          click.peak >= 1000 && click.steady) {
        continue;
      }
      if (result) result = testing::AssertionFailure();
      result << "click at " << static_cast<double>(click.first) / kRate << " s: " << click.length
             << " samples, peak " << click.peak << (click.steady ? "" : ", not steady") << "; ";
    }
    return result;
  }

  // A file in the test's scratch directory, and the one the disk audio goes to.
  std::string File(const std::string& name) const { return (dir_.Path() / name).string(); }
  std::string Audio() const { return File("audio.raw"); }

  ScratchDir dir_{"window"};
  std::unique_ptr<XDisplay> x_;
  std::unique_ptr<Process> program_;
  XWindow window_ = 0;
};

// ---- Typing ---------------------------------------------------------------------------------

struct TypingCase {
  const char* name;
  std::vector<std::vector<std::string>> xdotool;  // xdotool commands, in order
  std::vector<std::string> keys;                  // the same keys for the headless runner
  const char* spareKey;                           // a key symbol to bind first, or nullptr
  size_t clicks;                                  // characters taken (Backspace is silent)
};

void PrintTo(const TypingCase& c, std::ostream* os) {
  *os << c.name;
}

class TypingTest : public WindowTest, public testing::WithParamInterface<TypingCase> {};

// The result screen after Enter matches the headless runner's, Escape ends the program with
// exit code 0, and the audio holds one short click for each character taken.
TEST_P(TypingTest, ResultScreenExitCodeAndClicks) {
  const TypingCase& c = GetParam();
  const PalettePng expected = HeadlessResult(c.keys);
  if (c.spareKey) {
    ASSERT_TRUE(x_->BindSpareKey(c.spareKey)) << c.spareKey;
  }
  ASSERT_NO_FATAL_FAILURE(Start());
  for (const std::vector<std::string>& command : c.xdotool) Xdo(command);
  Xdo({"key", "Return"});
  EXPECT_TRUE(Shows(std::string("window_") + c.name, expected));

  Xdo({"key", "Escape"});
  EXPECT_EQ(program_->Wait(kPatience), std::optional<int>(0)) << ReadText(File("err"));

  EXPECT_TRUE(ClicksAreRight(c.clicks));
}

INSTANTIATE_TEST_SUITE_P(
    Window, TypingTest,
    testing::Values(
        TypingCase{"hello_with_a_backspace",
                   {{"type", "--delay", "40", "hellx"}, {"key", "BackSpace"}, {"type", "o"}},
                   {"type h", "type e", "type l", "type l", "type x", "key Backspace", "type o"},
                   nullptr,
                   6},
        TypingCase{
            "e_acute", {{"type", "--delay", "40", "\xc3\xa9"}}, {"code 130 18"}, "eacute", 1}),
    [](const testing::TestParamInfo<TypingCase>& info) { return std::string(info.param.name); });

// ---- Under load -----------------------------------------------------------------------------

// Threads that keep every processor busy while they live, so that the program's thread and the
// audio thread wake late and unevenly, as on a loaded desktop.
class BusyThreads {
 public:
  BusyThreads() {
    const unsigned n = std::max(2u, std::thread::hardware_concurrency());
    for (unsigned i = 0; i < n; ++i) {
      threads_.emplace_back([this] {
        uint64_t x = 1;
        while (!stop_.load(std::memory_order_relaxed)) x = x * 6364136223846793005u + 1;
        sink_.fetch_add(x, std::memory_order_relaxed);
      });
    }
  }
  ~BusyThreads() {
    stop_ = true;
    for (std::thread& thread : threads_) thread.join();
  }
  BusyThreads(const BusyThreads&) = delete;
  BusyThreads& operator=(const BusyThreads&) = delete;

 private:
  std::atomic<bool> stop_{false};
  std::atomic<uint64_t> sink_{0};
  std::vector<std::thread> threads_;
};

// With every processor kept busy, each typed character still clicks once for 3 ms: no click
// cut short by a late audio thread, none lost or left sounding.
TEST_F(WindowTest, ClicksKeepTheirLengthOnABusyMachine) {
  ASSERT_NO_FATAL_FAILURE(Start());
  {
    BusyThreads busy;
    Xdo({"type", "--delay", "120", "abcdefghijkl"});
    Xdo({"key", "Return"});
    const PalettePng expected =
        HeadlessResult({"type a", "type b", "type c", "type d", "type e", "type f", "type g",
                        "type h", "type i", "type j", "type k", "type l"});
    EXPECT_TRUE(Shows("window_busy", expected));
  }
  Xdo({"key", "Escape"});
  EXPECT_EQ(program_->Wait(kPatience), std::optional<int>(0)) << ReadText(File("err"));
  EXPECT_TRUE(ClicksAreRight(12));
}

// ---- Resizing -------------------------------------------------------------------------------

// A resized window redraws the (static) result screen at the new scale, centred between black
// bars: 1400 x 1000 is scale 2 at (60, 20), 700 x 500 scale 1 at (30, 10).
TEST_F(WindowTest, ResizedWindowShowsTheScreenScaledAndCentred) {
  const PalettePng expected = HeadlessResult({});
  ASSERT_NO_FATAL_FAILURE(Start());
  // A window manager keeps it at least the screen's size (set once the first frame shows).
  EXPECT_TRUE(Poll([&] {
    return x_->MinimumSize(window_) == std::pair{640, 480};
  })) << "minimum size "
      << (x_->MinimumSize(window_) ? "not 640x480" : "not set");
  Xdo({"key", "Return"});
  ASSERT_TRUE(Shows("window_resize_initial", expected));
  for (const auto& [width, height] : {std::pair{1400, 1000}, std::pair{700, 500}}) {
    ASSERT_TRUE(x_->Resize(window_, width, height));
    EXPECT_TRUE(Shows("window_resize_" + std::to_string(width), expected, width, height));
  }
}

// ---- The first window ------------------------------------------------------------------------

// --scale opens the window at that scale (the default on this 1920 x 1200 display is 2), and
// --fullscreen fills the display, for which a window manager runs (a small one, evilwm); the
// result screen shows in either.
TEST_F(WindowTest, ScaleAndFullscreenChooseTheFirstWindow) {
  const PalettePng expected = HeadlessResult({});
  ASSERT_NO_FATAL_FAILURE(Start({"--scale", "1"}));
  Xdo({"key", "Return"});
  EXPECT_TRUE(Shows("window_start_scale", expected, 640, 480));
  Xdo({"key", "Escape"});
  EXPECT_EQ(program_->Wait(kPatience), std::optional<int>(0)) << ReadText(File("err"));

  const std::string evilwm = FindOnPath("evilwm");
  ASSERT_NE(evilwm, "") << "evilwm is missing: install evilwm";
  Process manager(
      {evilwm, {"-fn", "fixed"}, {"DISPLAY=" + x_->Name()}, "", "", File("wm.err"), -1});
  ASSERT_TRUE(Poll([&] { return x_->HasWindowManager(); })) << ReadText(File("wm.err"));
  ASSERT_NO_FATAL_FAILURE(Start({"--fullscreen"}));
  Xdo({"key", "Return"});
  EXPECT_TRUE(Shows("window_start_fullscreen", expected, 1920, 1200)) << ReadText(File("wm.err"));
  Xdo({"key", "Escape"});
  EXPECT_EQ(program_->Wait(kPatience), std::optional<int>(0)) << ReadText(File("err"));
}

// Started without a terminal (as the desktop entry does), a failure also shows the text
// screen's lines and the host's in a message box; with a terminal it does not.
TEST_F(WindowTest, WithoutATerminalAFailureShowsAMessageBox) {
  const std::filesystem::path fontOnly = File("font-only");
  std::filesystem::create_directories(fontOnly);
  std::filesystem::copy_file(ENTRYBOX_BUILD_DIR "/LITT.CHR", fontOnly / "LITT.CHR");
  const std::vector<std::string> env = Environment("disk");
  for (const bool terminal : {true, false}) {
    std::vector<std::string> args = {"--dir", fontOnly.string()};
    if (!terminal) args.push_back("--no-terminal");
    Process program({kProgram, args, env, File("."), File("out"), File("err"), -1});
    ASSERT_TRUE(program.Started());
    if (!terminal) {
      const XWindow box = x_->WaitForWindow("entrybox ended", kPatience);
      ASSERT_NE(box, 0u) << "no message box; standard error: " << ReadText(File("err"));
      EXPECT_TRUE(x_->Close(box));
    }
    EXPECT_EQ(program.Wait(kPatience), std::optional<int>(1)) << "nullopt: still running";
    EXPECT_TRUE(x_->TopLevels("entrybox ended").empty());
    EXPECT_EQ(ReadText(File("out")), "BGI Error: Graphics not initialized (use InitGraph)\n");
    EXPECT_EQ(ReadText(File("err")),
              "entrybox: EGAVGA.BGI not found in: " + fontOnly.string() + "\n");
  }
}

// ---- Ending ---------------------------------------------------------------------------------

struct EndingCase {
  const char* name;
  enum How {
    kWindowManager,  // a WM_DELETE_WINDOW message
    kSigterm,        // the signals
    kSighup,
    kCtrlBreak,        // Ctrl+Pause typed
    kDestroyed,        // the window destroyed from outside (xdotool windowclose)
    kDestroyedAtRest,  // the same unfocused on the result screen, where nothing is drawn
    kKilled,           // the program's connection closed by the server (xkill)
    kServerDied,       // the X server gone
  } how;
  const char* says;  // what the one line on standard error holds; nullptr: nothing is said
};

void PrintTo(const EndingCase& c, std::ostream* os) {
  *os << c.name;
}

class EndingTest : public WindowTest, public testing::WithParamInterface<EndingCase> {};

// Closing the window, terminating the process, the PC's break key, or the window or the
// display going from under the program while the box is open ends it with 255, and with one
// line of its own on standard error where it did not end itself.
TEST_P(EndingTest, EndsWith255) {
  const EndingCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(Start());
  switch (c.how) {
    case EndingCase::kWindowManager:
      ASSERT_TRUE(x_->Close(window_)) << "the window does not take WM_DELETE_WINDOW";
      break;
    case EndingCase::kSigterm:
      ASSERT_TRUE(program_->Signal(SIGTERM));
      break;
    case EndingCase::kSighup:
      ASSERT_TRUE(program_->Signal(SIGHUP));
      break;
    case EndingCase::kCtrlBreak:
      Xdo({"key", "ctrl+Pause"});
      break;
    case EndingCase::kDestroyed:
      ASSERT_TRUE(x_->Destroy(window_));
      break;
    case EndingCase::kDestroyedAtRest:
      Xdo({"key", "Return"});
      ASSERT_TRUE(Poll([&] {
        const Unscaled shown = Shown();
        return shown.screen && !BoxOpen(*shown.screen);
      })) << "the box never closed";
      // Without the focus nothing at all comes to the window once it is gone, and nothing is
      // drawn on the result screen: only the server's word of the destruction can end it.
      x_->Unfocus();
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      ASSERT_TRUE(x_->Destroy(window_));
      break;
    case EndingCase::kKilled:
      ASSERT_TRUE(x_->KillClient(window_));
      break;
    case EndingCase::kServerDied:
      x_->StopServer();
      break;
  }
  EXPECT_EQ(program_->Wait(kPatience), std::optional<int>(255)) << ReadText(File("err"));
  const std::string err = ReadText(File("err"));
  if (c.says == nullptr) {
    EXPECT_EQ(err, "");
  } else {
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_EQ(err.rfind("entrybox: ", 0), 0u) << err;
    EXPECT_NE(err.find(c.says), std::string::npos) << err;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Window, EndingTest,
    testing::Values(EndingCase{"wm_delete_window", EndingCase::kWindowManager, nullptr},
                    EndingCase{"sigterm", EndingCase::kSigterm, nullptr},
                    EndingCase{"sighup", EndingCase::kSighup, nullptr},
                    EndingCase{"ctrl_break", EndingCase::kCtrlBreak, nullptr},
                    EndingCase{"window_destroyed", EndingCase::kDestroyed, "the window has gone"},
                    EndingCase{"window_destroyed_at_rest", EndingCase::kDestroyedAtRest,
                               "destroyed from outside"},
                    EndingCase{"client_killed", EndingCase::kKilled, "connection to the X server"},
                    EndingCase{"server_died", EndingCase::kServerDied,
                               "connection to the X server"}),
    [](const testing::TestParamInfo<EndingCase>& info) { return std::string(info.param.name); });

// ---- Recording, replay and screenshots --------------------------------------------------

void Pause(int ms) {
  std::this_thread::sleep_for(milliseconds(ms));
}

void WindowTest::TypeAtIrregularMoments(const std::string& burst) {
  Xdo({"type", "--delay", "0", "ab"});
  Pause(130);
  Xdo({"key", "c"});
  Pause(370);
  Xdo({"type", "--delay", "1", burst});
  Pause(50);
  Xdo({"key", "BackSpace"});
  Pause(290);
}

// The steps of the script file at Path, with a test failure naming the file and showing it
// when it does not parse.
std::vector<ScriptStep> ScriptAt(const std::string& path) {
  const std::string text = ReadText(path);
  SCOPED_TRACE(path + ":\n" + text);
  return Steps(text);
}

// A session recorded with keys at irregular moments (one during a blink delay, a burst faster
// than the loop takes keys, Backspace, Print Screen mid-typing, Enter) replays on the runner
// to the screen the window showed before Escape, with the same clicks and exit code, and the
// runner's snap at the Print Screen's moment is the PNG the window wrote.
TEST_F(WindowTest, ARecordedSessionReplaysOnTheRunner) {
  const std::string recording = File("session.play"), shots = File("shots");
  std::filesystem::create_directories(shots);
  ASSERT_NO_FATAL_FAILURE(Start({"--record", recording, "--shots", shots}));
  TypeAtIrregularMoments("defghij");
  Xdo({"key", "Print"});
  Pause(170);
  Xdo({"type", "k"});
  Xdo({"key", "Return"});
  // The result screen, once the box has taken every key and gone.
  std::optional<PalettePng> before;
  ASSERT_TRUE(Poll([&] {
    before = Shown().screen;
    return before && !BoxOpen(*before);
  })) << "the box never closed";
  Xdo({"key", "Escape"});
  ASSERT_EQ(program_->Wait(kPatience), std::optional<int>(0)) << ReadText(File("err"));
  EXPECT_NE(ReadText(File("err")).find("screenshot written to " + shots + "/entrybox-0001.png"),
            std::string::npos)
      << ReadText(File("err"));

  // The snap names the shot inside the shots folder, where a replay given it writes it again.
  EXPECT_NE(ReadText(recording).find("\nsnap entrybox-0001.png\n"), std::string::npos)
      << ReadText(recording);
  const ScriptedRun replay = PlaySnaps(ScriptAt(recording), EntryBoxDemo);
  EXPECT_EQ(replay.result.exitCode, 0);
  EXPECT_EQ(static_cast<int>(Clicks(ReadBytes(Audio())).size()), Count(replay.result, "sound 100"));
  EXPECT_TRUE(SameScreen("window_recorded_result", replay.result.finalScreen, *before));
  const std::optional<PalettePng> shot = ReadPalettePng(shots + "/entrybox-0001.png");
  ASSERT_TRUE(shot) << "no Print Screen PNG";
  ASSERT_EQ(replay.snaps.size(), 1u) << "the recording has no snap for Print Screen";
  EXPECT_TRUE(SameScreen("window_print_screen", *shot, replay.snaps[0]));
  EXPECT_EQ(shot->palette.size(), 16u);
}

// How a recorded session ends.
struct WayOutCase {
  const char* name;
  std::vector<std::vector<std::string>> xdotool;  // after the keys typed in the box
  int code;                                       // the session's exit code
};

void PrintTo(const WayOutCase& c, std::ostream* os) {
  *os << c.name;
}

class WayOutTest : public WindowTest, public testing::WithParamInterface<WayOutCase> {
 protected:
  // Replays the script at Path in the page (through tests/web/replayfile.mjs): its exit code
  // and the screen it ended with, or a test failure saying why there is none.
  std::optional<std::pair<int, PalettePng>> ReplayInThePage(const std::string& path) {
#ifdef ENTRYBOX_REPLAY_FILE
    std::vector<std::string> env = ChildEnvironment();
    env.push_back("ENTRYBOX_WEB_DIR=" ENTRYBOX_WEB_DIR);
    env.push_back("ENTRYBOX_CHROMIUM=" ENTRYBOX_CHROMIUM);
    const Ran ran =
        RunIn(dir_.Path(), ENTRYBOX_NODE, {ENTRYBOX_REPLAY_FILE, path, "page.rgb"}, env);
    int code = -1;
    if (ran.status != 0 || std::sscanf(ran.out.c_str(), "exit %d", &code) != 1) {
      ADD_FAILURE() << "the page's replay: status " << ran.status << ", said " << ran.out;
      return std::nullopt;
    }
    RgbImage image{640, 480, ReadBytes(File("page.rgb"))};
    const Unscaled shown = Unscale(image, StandardPalette());
    if (!shown.screen) {
      ADD_FAILURE() << "the page's canvas: " << shown.why;
      return std::nullopt;
    }
    return std::pair{code, *shown.screen};
#else
    (void)path;
    return std::nullopt;  // the page is not built
#endif
  }
};

// A session recorded in the window with keys at irregular moments (two at once, one inside a
// blink delay, a burst faster than the box takes keys, Backspace) and one of the ways out is
// played back the same on every host: the runner, the window's --replay and the page's replay
// end with the session's exit code and on its final screen, what the program did at the
// script's last moment included.
TEST_P(WayOutTest, ARecordedSessionReplaysTheSameOnEveryHost) {
  const WayOutCase& c = GetParam();
  const std::string recording = File("session.play");
  ASSERT_NO_FATAL_FAILURE(Start({"--record", recording, "--final", File("session.png")}));
  TypeAtIrregularMoments("defg");
  for (const std::vector<std::string>& command : c.xdotool) {
    if (command.front() == "pause") {
      Pause(std::stoi(command.back()));
    } else if (command.front() == "box-closed") {
      ASSERT_TRUE(Poll([&] {
        const std::optional<PalettePng> shown = Shown().screen;
        return shown && !BoxOpen(*shown);
      })) << "the box never closed";
    } else {
      Xdo(command);
    }
  }
  ASSERT_EQ(program_->Wait(kPatience), std::optional<int>(c.code)) << ReadText(File("err"));
  const std::optional<PalettePng> session = ReadPalettePng(File("session.png"));
  ASSERT_TRUE(session) << "the session's --final";
  SCOPED_TRACE(ReadText(recording));

  const ScriptedRun runner = PlaySnaps(ScriptAt(recording), EntryBoxDemo);
  EXPECT_EQ(runner.result.exitCode, c.code) << "the runner";
  EXPECT_TRUE(SameScreen(std::string("window_way_out_") + c.name + "_runner",
                         runner.result.finalScreen, *session));

  Process replay({kProgram,
                  {"--replay", recording, "--final", File("replay.png")},
                  Environment("dummy"),
                  dir_.Path().string(),
                  File("replay.out"),
                  File("replay.err"),
                  -1});
  EXPECT_EQ(replay.Wait(kPatience), std::optional<int>(c.code))
      << "the window's replay: " << ReadText(File("replay.err"));
  const std::optional<PalettePng> replayed = ReadPalettePng(File("replay.png"));
  ASSERT_TRUE(replayed) << "the window's replay's --final";
  EXPECT_TRUE(SameScreen(std::string("window_way_out_") + c.name + "_replay", *replayed, *session));

#ifdef ENTRYBOX_REPLAY_FILE
  const std::optional<std::pair<int, PalettePng>> page = ReplayInThePage(recording);
  ASSERT_TRUE(page);
  EXPECT_EQ(page->first, c.code) << "the page's replay";
  EXPECT_TRUE(
      SameScreen(std::string("window_way_out_") + c.name + "_page", page->second, *session));
#endif
}

INSTANTIATE_TEST_SUITE_P(
    Window, WayOutTest,
    testing::Values(
        // Enter, and Escape on the result screen once it shows.
        WayOutCase{"escape_on_the_result",
                   {{"key", "Return"}, {"box-closed"}, {"pause", "170"}, {"key", "Escape"}},
                   0},
        // Ctrl-Break while the box still takes the burst.
        WayOutCase{"ctrl_break_in_the_box", {{"key", "ctrl+Pause"}}, 255},
        // Enter with Escape right behind it, before the box has taken Enter.
        WayOutCase{"escape_typed_ahead", {{"key", "--delay", "0", "Return", "Escape"}}, 0}),
    [](const testing::TestParamInfo<WayOutCase>& info) { return std::string(info.param.name); });

// A recording ended from outside is a valid script of every key up to then: killed, it stops
// after the last key; closed, terminated, interrupted, hung up or with its X server gone, it
// ends with the time up to then and says how.
TEST_F(WindowTest, ARecordingEndedFromOutsideIsAScriptOfTheKeysSoFar) {
  struct Case {
    const char* name;
    int signal;  // 0: the window manager closes the window; -1: it is destroyed from outside;
                 // -2: the X server dies (the last case: the display is gone after it)
    int code;    // how the program ends
    const char* ending;
  };
  const char* const stopped = "\n# the window was closed or the program stopped (exit code 255)\n";
  const Case cases[] = {
      {"killed", SIGKILL, -SIGKILL, "type b\n"},
      {"terminated", SIGTERM, 255, stopped},
      {"interrupted", SIGINT, 255, stopped},
      {"hung up", SIGHUP, 255, stopped},
      {"closed", 0, 255, stopped},
      {"destroyed", -1, 255, stopped},
      {"server died", -2, 255, "\n# the connection to the X server was lost (exit code 255)\n"},
  };
  for (const Case& c : cases) {
    const std::string recording = File(std::string(c.name) + ".play");
    ASSERT_NO_FATAL_FAILURE(Start({"--record", recording}));
    Xdo({"type", "--delay", "40", "ab"});
    EXPECT_TRUE(Poll([&] { return ReadText(recording).find("type b\n") != std::string::npos; }))
        << c.name << ": " << ReadText(recording);
    if (c.signal > 0) {
      ASSERT_TRUE(program_->Signal(c.signal)) << c.name;
    } else if (c.signal == 0) {
      ASSERT_TRUE(x_->Close(window_)) << c.name;
    } else if (c.signal == -1) {
      ASSERT_TRUE(x_->Destroy(window_)) << c.name;
    } else {
      x_->StopServer();
    }
    EXPECT_EQ(program_->Wait(kPatience), std::optional<int>(c.code)) << c.name;
    const std::string text = ReadText(recording);
    EXPECT_TRUE(text.ends_with(c.ending)) << c.name << ": " << text;
    std::string keys;
    const std::vector<ScriptStep> steps = ScriptAt(recording);
    for (const ScriptStep& step : steps) {
      if (step.kind == ScriptStep::Kind::kKey) keys += static_cast<char>(step.code);
    }
    EXPECT_EQ(keys, "ab") << c.name;
    // Stopped, it waits on from the last key to the moment the session ended.
    if (c.code == 255) {
      ASSERT_FALSE(steps.empty());
      EXPECT_TRUE(steps.back().kind == ScriptStep::Kind::kWait && steps.back().micros > 0)
          << c.name << ": " << text;
    }
  }
}

// A recording that cannot be written whole (here onto a pipe whose reader has gone, a failure
// a full disk gives too) ends at its last whole line with one line saying so, the session goes
// on, and the program's exit code 0 becomes 2: the recording is not what the person did.
TEST_F(WindowTest, ARecordingNotWrittenWholeIsAFailedSession) {
  const std::string recording = File("r.fifo");
  ASSERT_EQ(mkfifo(recording.c_str(), 0600), 0);
  const int reader = open(recording.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  ASSERT_NO_FATAL_FAILURE(Start({"--record", recording}));
  std::string header;
  EXPECT_TRUE(Poll([&] {
    char buffer[512];
    for (ssize_t n; (n = read(reader, buffer, sizeof buffer)) > 0;) header.append(buffer, n);
    return header.find("# Play it back") != std::string::npos;
  })) << header;
  close(reader);
  Xdo({"type", "--delay", "100", "ab"});
  Xdo({"key", "Return"});
  ASSERT_TRUE(Poll([&] {
    const Unscaled shown = Shown();
    return shown.screen && !BoxOpen(*shown.screen);
  })) << "the box never closed";
  Xdo({"key", "Escape"});
  EXPECT_EQ(program_->Wait(kPatience), std::optional<int>(2)) << ReadText(File("err"));
  EXPECT_EQ(ReadText(File("err")), "entrybox: cannot write the recording '" + recording +
                                       "' (Broken pipe); it ends here\n");
}

// Started without a terminal, a Print Screen that could not be written reaches the person in
// the message box when the program ends, although its exit code is 0.
TEST_F(WindowTest, WithoutATerminalAFailedPrintScreenShowsAMessageBox) {
  const std::string shots = File("shots");
  std::filesystem::create_directory(shots);
  ASSERT_NO_FATAL_FAILURE(Start({"--no-terminal", "--shots", shots}));
  std::filesystem::remove(shots);
  Xdo({"key", "Print"});
  Xdo({"key", "Return"});
  ASSERT_TRUE(Poll([&] {
    const Unscaled shown = Shown();
    return shown.screen && !BoxOpen(*shown.screen);
  })) << "the box never closed";
  Xdo({"key", "Escape"});
  const XWindow box = x_->WaitForWindow("entrybox ended", kPatience);
  ASSERT_NE(box, 0u) << "no message box; standard error: " << ReadText(File("err"));
  EXPECT_TRUE(x_->Close(box));
  EXPECT_EQ(program_->Wait(kPatience), std::optional<int>(0));
  EXPECT_NE(ReadText(File("err"))
                .find("entrybox: cannot write the screenshot '" + shots +
                      "/entrybox-0001.png': No such file or directory\n"),
            std::string::npos)
      << ReadText(File("err"));
}

// --replay plays a script in real time with the speaker, the keyboard given only the host's
// keys: what is typed meanwhile is not taken, the snap is the runner's, and it ends as the
// script has it.
TEST_F(WindowTest, AReplayPlaysInRealTimeAndIgnoresTheKeyboard) {
  // The box stays open for 3 s before the keys, so that a loaded machine still shows it to
  // Start (which waits for it) and the keys typed meanwhile reach it.
  const std::string script =
      "wait 3000\ntype hi\nwait 1000\nsnap typed.png\nkey Enter\nwait 600\nkey Esc\nwait 100\n";
  WriteText(File("replay.play"), script);
  const Clock::time_point started = Clock::now();
  ASSERT_NO_FATAL_FAILURE(Start({"--replay", File("replay.play"), "--shots", File(".")}));
  Xdo({"type", "--delay", "40", "zz"});
  ASSERT_EQ(program_->Wait(kPatience), std::optional<int>(0)) << ReadText(File("err"));
  EXPECT_GE(Clock::now() - started, milliseconds(4600)) << "not in real time";

  const ScriptedRun runner = PlaySnaps(Steps(script), EntryBoxDemo);
  ASSERT_EQ(runner.snaps.size(), 1u);
  const std::optional<PalettePng> typed = ReadPalettePng(File("typed.png"));
  ASSERT_TRUE(typed);
  EXPECT_TRUE(SameScreen("window_replay_typed", *typed, runner.snaps[0]));
  EXPECT_EQ(Clicks(ReadBytes(Audio())).size(), 2u) << "one click for each of h and i";
}

// A replay ends as the runner would: a script that runs out while the program still runs
// with 124, a snap that cannot be written, or may not be (onto the script or a data file), or a
// final screen that cannot be written, with 2, each with its line on standard error; and a
// script whose last moment is where the program ends with the program's exit code, what is due
// then all happening first (Enter and Esc at a poll, a break in the box, Esc on the result
// screen, Esc typed ahead of Enter).
TEST_F(WindowTest, AReplayEndsAsTheRunnerWould) {
  std::filesystem::create_directory(File("data"));
  for (const char* file : {"EGAVGA.BGI", "LITT.CHR"}) {
    std::filesystem::copy_file(std::filesystem::path(ENTRYBOX_BUILD_DIR) / file,
                               File("data") + "/" + file);
  }
  struct Case {
    std::string script;
    std::vector<std::string> args;  // after --replay r.play
    int code;
    std::string message;
  };
  const Case cases[] = {
      {"wait 0\ntype a\nwait 400\n",
       {},
       124,
       "entrybox: the script ended while the program was still running\n"},
      {"wait 0\ntype a\nwait 400\nsnap full\nwait 100\n",
       {"--shots", "/dev"},
       2,
       "entrybox: r.play:4: cannot write '/dev/full': No space left on device\n"},
      {"wait 0\ntype a\nwait 400\nsnap r.play\nwait 100\n",
       {},
       2,
       "entrybox: r.play:4: snap 'r.play' would write over the script being played\n"},
      {"wait 0\ntype a\nwait 400\nsnap EGAVGA.BGI\nwait 100\n",
       {"--dir", "data", "--shots", "data"},
       2,
       "entrybox: r.play:4: snap 'EGAVGA.BGI' would write over the data file EGAVGA.BGI\n"},
      {"wait 0\nkey Enter\nkey Esc\nwait 200\n",
       {"--final", "/dev/full"},
       2,
       "entrybox: cannot write '/dev/full': No space left on device\n"},
      {"wait 0\nkey Enter\nkey Esc\nwait 200\n", {}, 0, ""},
      {"wait 0\ntype ab\nwait 500\nkey Ctrl-Break\nwait 106\n", {}, 255, ""},
      {"wait 0\nkey Enter\nwait 500\nkey Esc\n", {}, 0, ""},
      {"wait 0\ntype hi\nwait 250\nkey Enter\nkey Esc\nwait 356\n", {}, 0, ""},
  };
  const std::vector<std::string> env = Environment("dummy");
  for (const Case& c : cases) {
    WriteText(File("r.play"), c.script);
    std::vector<std::string> args = {"--replay", "r.play"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    Process program({kProgram, args, env, dir_.Path().string(), File("out"), File("err"), -1});
    EXPECT_EQ(program.Wait(kPatience), std::optional<int>(c.code)) << c.script;
    EXPECT_EQ(ReadText(File("err")), c.message) << c.script;
  }
  EXPECT_EQ(ReadBytes(File("data/EGAVGA.BGI")),
            ReadBytes(std::string(ENTRYBOX_BUILD_DIR) + "/EGAVGA.BGI"));
}

// A replay's snaps taken a fraction of a millisecond before a key or another snap, and just
// before a poll, are the runner's, on a machine kept busy: real time spent writing a snap's
// file or drawing never moves a step past the program's next one.
TEST_F(WindowTest, SnapsCloselyFollowedByKeysAreTheRunners) {
  // a is taken at 200 ms and clicks until 203; the polls that follow are at 403 and 606.
  const std::string script =
      "wait 0\ntype a\nwait 402\nsnap 1.png\nwait 0.9\ntype b\nwait 97.1\nsnap 2.png\n"
      "wait 1\nsnap 3.png\nwait 0.4\nsnap 4.png\nwait 104.5\nsnap 5.png\nwait 0.01\n"
      "type c\nwait 0.09\nsnap 6.png\nwait 0.9\nsnap 7.png\nkey Enter\nwait 400\n"
      "snap 8.png\nkey Esc\nwait 100\n";
  WriteText(File("snaps.play"), script);
  const ScriptedRun runner = PlaySnaps(Steps(script), EntryBoxDemo);
  ASSERT_EQ(runner.result.exitCode, 0);
  ASSERT_EQ(runner.snaps.size(), 8u);
  {
    BusyThreads busy;
    Process program({kProgram,
                     {"--replay", "snaps.play"},
                     Environment("dummy"),
                     dir_.Path().string(),
                     File("out"),
                     File("err"),
                     -1});
    ASSERT_EQ(program.Wait(kPatience), std::optional<int>(0)) << ReadText(File("err"));
  }
  for (size_t i = 0; i < runner.snaps.size(); ++i) {
    const std::string name = std::to_string(i + 1) + ".png";
    const std::optional<PalettePng> snap = ReadPalettePng(File(name));
    ASSERT_TRUE(snap) << name;
    EXPECT_TRUE(SameScreen("window_replay_snap_" + name, *snap, runner.snaps[i]));
  }
}

// The stretches of sound the runner's trace makes, in program microseconds: each beep for its
// 125 ms, each tone to its stop; those less than Gap apart are one.
std::vector<std::pair<uint64_t, uint64_t>> SoundsOf(const PlayResult& result, uint64_t gap) {
  std::vector<std::pair<uint64_t, uint64_t>> spans;
  std::optional<uint64_t> toneFrom;
  for (const TraceEvent& event : result.trace) {
    if (event.what == "beep") spans.push_back({event.micros, event.micros + 125'000});
    if (event.what.starts_with("sound ")) toneFrom = event.micros;
    if (event.what == "nosound" && toneFrom) spans.push_back({*toneFrom, event.micros});
  }
  std::sort(spans.begin(), spans.end());
  std::vector<std::pair<uint64_t, uint64_t>> merged;
  for (const auto& span : spans) {
    if (!merged.empty() && span.first < merged.back().second + gap) {
      merged.back().second = std::max(merged.back().second, span.second);
    } else {
      merged.push_back(span);
    }
  }
  return merged;
}

// A replay whose keys meet a full buffer from its first moment, before the audio device would
// open after the first frame, and again later: every beep and click of the runner's trace
// sounds in the disk audio, those apart apart, each as long as it is and at its program time.
// SDL's disk driver writes a block of 5.33 ms each time its 5 ms sleep ends, so its file runs
// a few percent faster than real time (clicks 203 ms apart on the program's clock are about
// 210 ms apart in the file) and slips further behind whenever its thread is late: each sound is
// brought back to the steady clock through the file's growth, measured here as it is written,
// and there it must come at its program time.
TEST_F(WindowTest, TheBeepsOfABurstSoundAtTheirProgramTimes) {
  const std::string script =
      "wait 0\ntype abcdefghijklmnopqrst\nwait 160\nkey Esc\nwait 840\ntype vwxyz\nwait 200\n"
      "type ab\nwait 3200\nkey Enter\nwait 300\nkey Esc\nwait 100\n";
  WriteText(File("burst.play"), script);
  const ScriptedRun runner = PlaySnaps(Steps(script), EntryBoxDemo);
  ASSERT_EQ(runner.result.exitCode, 0);
  ASSERT_GE(Count(runner.result, "beep"), 8);
  // Sounds 5 ms of silence apart are two.
  const std::vector<std::pair<uint64_t, uint64_t>> wanted = SoundsOf(runner.result, 5'000);

  Process program({kProgram,
                   {"--replay", "burst.play"},
                   Environment("disk"),
                   dir_.Path().string(),
                   File("out"),
                   File("err"),
                   -1});
  // The steady clock's time at each size the file grew to from nothing (the driver writes it
  // through a buffer, 4 KB at a time), in seconds and samples.
  std::vector<std::pair<double, double>> growth;
  const Clock::time_point started = Clock::now();
  std::optional<int> code;
  while (!(code = program.Wait(milliseconds(0))) && Clock::now() - started < kPatience) {
    std::this_thread::sleep_for(std::chrono::microseconds(500));
    std::error_code error;
    const auto bytes = std::filesystem::file_size(Audio(), error);
    const double samples = static_cast<double>(bytes / 2);
    if (!error && (growth.empty() || samples > growth.back().second)) {
      growth.push_back({std::chrono::duration<double>(Clock::now() - started).count(), samples});
    }
  }
  ASSERT_EQ(code, std::optional<int>(0)) << ReadText(File("err"));
  ASSERT_GE(growth.size(), 50u);
  // When sample Sample was written: between the times the file reached the sizes around it
  // (it is made empty when the device opens, and its first sample follows at once).
  const auto written = [&](double sample) {
    size_t j = 1;
    while (j + 1 < growth.size() && growth[j].second < sample) ++j;
    const auto& [t0, s0] = growth[j - 1];
    const auto& [t1, s1] = growth[j];
    return t0 + (t1 - t0) * (sample - s0) / (s1 - s0);
  };

  const std::vector<Click> heard = Clicks(ReadBytes(Audio()), kRate / 200);
  ASSERT_EQ(heard.size(), wanted.size()) << "stretches of sound: heard " << heard.size()
                                         << ", the runner's trace has " << wanted.size();
  // Each stretch as long as it is, and where the file shows when it was written (past its
  // first buffer, whose start is less sure) as far from its program time as the others are: a
  // tone change sounds a fixed lead after it is made, and never earlier. On an idle machine
  // they all are within a millisecond of each other; later only where the program's thread
  // woke later than the lead (11 ms), which a machine running the whole suite at once does now
  // and then, by up to some 20 ms.
  std::vector<double> late;  // seconds from its program time to its writing
  for (size_t i = 0; i < heard.size(); ++i) {
    const double length = static_cast<double>(heard[i].length) / kRate;
    const double want = static_cast<double>(wanted[i].second - wanted[i].first) / 1e6;
    EXPECT_NEAR(length, want, 0.001) << "stretch " << i << " is not as long as it is";
    const double at = static_cast<double>(heard[i].first);
    if (at > growth[1].second) {
      late.push_back(written(at) - static_cast<double>(wanted[i].first) / 1e6);
    }
  }
  ASSERT_GE(late.size() + 2, heard.size());
  std::vector<double> sorted = late;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_LT(sorted[sorted.size() / 2] - sorted.front(), 0.015) << "most are not in time";
  for (size_t i = 0; i < late.size(); ++i) {
    const size_t stretch = i + heard.size() - late.size();
    EXPECT_LT(late[i] - sorted.front(), 0.050)
        << "stretch " << stretch << " at program time " << wanted[stretch].first / 1e6 << " s";
  }
  // The file's own clock: its seconds a steady second, and so the sounds' distances in it.
  const double rate =
      (growth.back().second - growth[1].second) / (growth.back().first - growth[1].first) / kRate;
  const double span = static_cast<double>(wanted.back().first - wanted.front().first) / 1e6;
  const double inFile = static_cast<double>(heard.back().first - heard.front().first) / kRate;
  EXPECT_NEAR(inFile, rate * span, 0.02 * span)
      << "the file runs " << rate << " times as fast as the steady clock";
}

// What the options name is checked before the window opens: a recording or screenshot folder
// that cannot be written (a recording onto a pipe that nothing reads is refused, not waited
// on), a replay script that cannot be read or is bad, each named with the
// reason, exit status 2 and nothing of the program's (run without a display, the program would
// end with the BGI error).
TEST(WindowRefusal, BadRecordShotsAndReplayFailBeforeTheWindowOpens) {
  ScratchDir dir("window");
  const std::string d = dir.Path().string();
  WriteBytes(dir.Path() / "file", {'x'});
  ASSERT_EQ(mkfifo((d + "/rec.fifo").c_str(), 0600), 0);
  const auto script = [&](const std::string& name, const std::string& text) {
    WriteText(dir.Path() / name, text);
    return d + "/" + name;
  };
  struct Case {
    std::vector<std::string> args;
    std::string named;
  };
  const Case cases[] = {
      {{"--record", "/nonexistent-folder/x.play"},
       "'/nonexistent-folder/x.play': No such file or directory"},
      {{"--record", d + "/file/x.play"}, "'" + d + "/file/x.play': Not a directory"},
      {{"--record", d + "/rec.fifo"}, "'" + d + "/rec.fifo': it is a pipe that nothing reads from"},
      {{"--record", d + "/"}, "'" + d + "/': the name ends with '/', so it names a folder"},
      {{"--shots", d + "/absent"}, "'" + d + "/absent': No such file or directory"},
      {{"--shots", d + "/file"}, "'" + d + "/file': Not a directory"},
      {{"--replay", d + "/absent.play"}, "'" + d + "/absent.play': No such file or directory"},
      {{"--replay", d}, "'" + d + "': Is a directory"},
      {{"--replay", script("cut.play", "wait 0\ntype ab\nwait 12\nkey Ent")}, "cut.play:4:"},
      {{"--replay", script("unknown.play", "wait 0\nhop\n")}, "unknown.play:2: unknown"},
      {{"--replay", script("garbage.play", "wait 0\nwait 1\x01\n")}, "garbage.play:2: byte 0x01"},
      {{"--replay", script("out.play", "wait 0\nsnap ../x.png\n")},
       "out.play:2: snap cannot climb out of the snap folder with '..'"},
      {{"--replay", script("abs.play", "wait 0\nsnap /tmp/x.png\n")},
       "abs.play:2: snap takes a path inside the snap folder, not an absolute one"},
      {{"--record", d + "/r.play", "--replay", d + "/cut.play"}, "cannot go together"},
  };
  for (const Case& c : cases) {
    const std::string out = d + "/out", err = d + "/err";
    Process program({kProgram, c.args, ChildEnvironment(), d, out, err, -1});
    EXPECT_EQ(program.Wait(kPatience), std::optional<int>(2)) << c.args.back();
    EXPECT_EQ(ReadText(out), "") << c.args.back();
    EXPECT_NE(ReadText(err).find(c.named), std::string::npos) << ReadText(err);
  }
  EXPECT_FALSE(std::filesystem::exists(d + "/r.play"));
}

// ---- Pasting --------------------------------------------------------------------------------

struct PasteCase {
  const char* name;
  const char* selection;                          // the X selection xclip holds
  const char* text;                               // what it holds
  std::vector<std::vector<std::string>> xdotool;  // what pastes it (or does not)
  std::vector<std::string> keys;                  // the keys the headless runner gets for it
  const char* says;                               // the line on standard error, "" for none
};

void PrintTo(const PasteCase& c, std::ostream* os) {
  *os << c.name;
}

class PasteTest : public WindowTest, public testing::WithParamInterface<PasteCase> {};

// The runner's lines that type Text a key at a time.
std::vector<std::string> TypeEach(const std::string& text) {
  std::vector<std::string> keys;
  for (const char c : text) keys.push_back(c == ' ' ? "key Space" : std::string("type ") + c);
  return keys;
}

// A paste types the selection's text, line break and all, at the pace the box reads it: the
// result screen is the runner's for the same keys, each character clicks once without a beep
// (the buffer never overflowed), the recording of the session replays on the runner to the same
// screen without a beep, and what the code page lacks is said once on standard error.
TEST_P(PasteTest, TypesTheSelectionAsTheRunnerTypesItsKeys) {
  const PasteCase& c = GetParam();
  ASSERT_NE(FindOnPath("xclip"), "") << "xclip is missing: install xclip";
  const PalettePng expected = HeadlessResult(c.keys);
  WriteText(File("selection.txt"), c.text);
  const std::unique_ptr<Process> holder = x_->HoldSelection(c.selection, File("selection.txt"));
  ASSERT_TRUE(holder) << "xclip does not hold the " << c.selection << " selection";
  const std::string recording = File("paste.play");
  ASSERT_NO_FATAL_FAILURE(Start({"--record", recording}));
  for (std::vector<std::string> command : c.xdotool) {
    std::replace(command.begin(), command.end(), std::string("WINDOW"), std::to_string(window_));
    Xdo(command);
  }
  // A paste ends its text with its own line break; the others are followed by Enter here.
  if (std::string(c.text).find('\n') == std::string::npos) {
    Pause(500);
    Xdo({"key", "Return"});
  }
  EXPECT_TRUE(Shows(std::string("window_paste_") + c.name, expected));
  Xdo({"key", "Escape"});
  ASSERT_EQ(program_->Wait(kPatience), std::optional<int>(0)) << ReadText(File("err"));
  EXPECT_EQ(ReadText(File("err")), c.says);

  size_t characters = 0;
  for (const std::string& key : c.keys) characters += key.rfind("key Ctrl-", 0) != 0;
  EXPECT_TRUE(ClicksAreRight(characters));
  const ScriptedRun replay = PlaySnaps(ScriptAt(recording), EntryBoxDemo);
  EXPECT_EQ(replay.result.exitCode, 0);
  EXPECT_EQ(Count(replay.result, "beep"), 0);
  EXPECT_TRUE(SameScreen(std::string("window_paste_replayed_") + c.name, replay.result.finalScreen,
                         expected));
}

const std::string kLongText = "the quick brown fox jumps";  // more than the buffer's 15 keys

INSTANTIATE_TEST_SUITE_P(
    Window, PasteTest,
    testing::Values(
        PasteCase{"shift_insert_clipboard",
                  "clipboard",
                  "the quick brown fox jumps\n",
                  {{"key", "shift+Insert"}},
                  TypeEach(kLongText),
                  ""},
        PasteCase{"middle_button_primary",
                  "primary",
                  "h\xc3\xa9llo \xe2\x82\xac\xe2\x9c\x93\r\n",
                  {{"mousemove", "--window", "WINDOW", "320", "240"}, {"click", "2"}},
                  {"type h", "code 130 0", "type l", "type l", "type o", "key Space"},
                  "entrybox: 2 pasted characters are not in code page 437 and were skipped\n"},
        PasteCase{"ctrl_v_is_the_programs_key",
                  "clipboard",
                  "zz",
                  {{"key", "ctrl+v"}, {"type", "a"}},
                  {"key Ctrl-V", "type a"},
                  ""}),
    [](const testing::TestParamInfo<PasteCase>& info) { return std::string(info.param.name); });

// Stopped while it still reads its replay script from a pipe, before SDL is up, the program
// ends with the 255 any stop gives, as --help says, not by the signal.
TEST(WindowSignals, AStopBeforeTheWindowIsStill255) {
  ScratchDir dir("window");
  const std::string pipePath = (dir.Path() / "script.fifo").string();
  ASSERT_EQ(mkfifo(pipePath.c_str(), 0600), 0);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    const int script = open(pipePath.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(script, 0);
    ASSERT_EQ(write(script, "wait 0\n", 7), 7);
    Process program({kProgram,
                     {"--replay", "-"},
                     ChildEnvironment(),
                     dir.Path().string(),
                     (dir.Path() / "out").string(),
                     (dir.Path() / "err").string(),
                     -1,
                     pipePath});
    // Once the line is read the program is in the script's read, waiting for more.
    const Clock::time_point deadline = Clock::now() + kPatience;
    for (int waiting = 1; waiting > 0 && Clock::now() < deadline;) {
      std::this_thread::sleep_for(milliseconds(10));
      ASSERT_EQ(ioctl(script, FIONREAD, &waiting), 0);
    }
    ASSERT_TRUE(program.Signal(signal));
    EXPECT_EQ(program.Wait(kPatience), std::optional<int>(255)) << strsignal(signal);
    close(script);
  }
}

// ---- Failures to start -----------------------------------------------------------------------

struct StartFailureCase {
  const char* name;
  std::vector<std::string> args;
  std::vector<std::string> env;  // besides PATH, HOME, the sanitizers' options and the audio
  int exitCode;
  const char* out;   // standard output, whole
  int lines;         // the lines on standard error, the first of them the host's own
  const char* says;  // what standard error holds
};

void PrintTo(const StartFailureCase& c, std::ostream* os) {
  *os << c.name;
}

class StartFailureTest : public testing::TestWithParam<StartFailureCase> {};

// SDL that cannot start, a window SDL cannot open (both made to fail by a preloaded library),
// a display that does not answer and none at all: exit 1, with graphics' own line where the
// program got as far as InitGraph, and a line of the host's own naming the cause. Without a
// display the line points at the headless runner, and without a terminal as well a second one
// says the message box cannot be shown either.
TEST_P(StartFailureTest, ExitsWith1AndSaysWhy) {
  const StartFailureCase& c = GetParam();
  ScratchDir dir("window");
  const std::string out = (dir.Path() / "out").string(), errPath = (dir.Path() / "err").string();
  std::vector<std::string> env =
      ProgramEnvironment("", "disk", (dir.Path() / "audio.raw").string());
  env.insert(env.end(), c.env.begin(), c.env.end());
  // A sanitizer build's runtime must come first among the libraries; the preloaded one is
  // let in before it.
  for (std::string& entry : env) {
    if (entry.rfind("ASAN_OPTIONS=", 0) == 0) entry += ":verify_asan_link_order=0";
  }
  Process program({kProgram, c.args, env, ENTRYBOX_BUILD_DIR, out, errPath, -1});
  EXPECT_EQ(program.Wait(kPatience), std::optional<int>(c.exitCode)) << "nullopt: still running";
  EXPECT_EQ(ReadText(out), c.out);
  const std::string err = ReadText(errPath);
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), c.lines) << err;
  EXPECT_TRUE(err.ends_with("\n")) << err;
  EXPECT_EQ(err.rfind("entrybox: ", 0), 0u) << err;
  EXPECT_NE(err.find(c.says), std::string::npos) << err;
}

constexpr const char* kBgiError = "BGI Error: Graphics not initialized (use InitGraph)\n";

INSTANTIATE_TEST_SUITE_P(
    Window, StartFailureTest,
    testing::Values(
        StartFailureCase{"sdl_cannot_start",
                         {},
                         {"LD_PRELOAD=" ENTRYBOX_SDLFAIL, "ENTRYBOX_TEST_SDL_FAIL=init"},
                         1,
                         "",
                         1,
                         "cannot start SDL (injected failure)"},
        StartFailureCase{"no_window",
                         {},
                         {"LD_PRELOAD=" ENTRYBOX_SDLFAIL, "ENTRYBOX_TEST_SDL_FAIL=window",
                          "SDL_VIDEODRIVER=offscreen"},
                         1,
                         kBgiError,
                         1,
                         "cannot open a window (injected failure)"},
        StartFailureCase{"no_display_at_display",
                         {},
                         {"DISPLAY=:1999"},
                         1,
                         kBgiError,
                         1,
                         "no display answered at DISPLAY=:1999"},
        StartFailureCase{
            "no_display", {}, {}, 1, kBgiError, 1, "entrybox-play runs the program without one"},
        StartFailureCase{"no_display_nor_terminal",
                         {"--no-terminal"},
                         {},
                         1,
                         kBgiError,
                         2,
                         "entrybox: cannot show the message box"}),
    [](const testing::TestParamInfo<StartFailureCase>& info) {
      return std::string(info.param.name);
    });

// Standard output that cannot be written (the program's graphics error line on a full device)
// is reported with the reason and gives exit 2.
TEST(WindowOutput, StandardOutputThatCannotBeWrittenIsExit2) {
  ScratchDir dir("window");
  const std::string errPath = (dir.Path() / "err").string();
  const std::vector<std::string> env =
      ProgramEnvironment("", "disk", (dir.Path() / "audio.raw").string());
  Process program({kProgram, {}, env, ENTRYBOX_BUILD_DIR, "/dev/full", errPath, -1});
  EXPECT_EQ(program.Wait(kPatience), std::optional<int>(2)) << "nullopt: still running";
  const std::string err = ReadText(errPath);
  EXPECT_NE(err.find("entrybox: cannot write standard output: No space left on device\n"),
            std::string::npos)
      << err;
}

// The names of the threads of process Pid now.
std::vector<std::string> ThreadNames(pid_t pid) {
  std::vector<std::string> names;
  std::error_code error;
  const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
  for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
    std::string name = ReadText((task.path() / "comm").string());
    if (!name.empty() && name.back() == '\n') name.pop_back();
    names.push_back(name);
  }
  return names;
}

// With no audio device the program runs silent: one line says so, and the rest is as ever;
// the audio system that found none (ALSA's, with a device that is not there) does not stay up
// with its hotplug thread, which would wake ten times a second.
TEST_F(WindowTest, WithoutAnAudioDeviceItRunsSilent) {
  const std::vector<std::pair<std::string, std::string>> kWithout = {
      {"none-such", ""}, {"alsa", "AUDIODEV=entrybox-none-such"}};
  for (const auto& [driver, device] : kWithout) {
    SCOPED_TRACE(driver);
    ASSERT_NO_FATAL_FAILURE(
        Start({}, driver, device.empty() ? std::vector<std::string>{} : std::vector{device}));
    ASSERT_TRUE(Poll([&] { return ReadText(File("err")).find('\n') != std::string::npos; }));
    EXPECT_TRUE(Poll([&] {
      const std::vector<std::string> names = ThreadNames(program_->Pid());
      return names.size() == 1;
    })) << "threads: "
        << testing::PrintToString(ThreadNames(program_->Pid()));
    Xdo({"type", "--delay", "120", "ab"});
    Xdo({"key", "Return"});
    EXPECT_TRUE(Shows("window_silent", HeadlessResult({"type a", "type b"})));
    Xdo({"key", "Escape"});
    EXPECT_EQ(program_->Wait(kPatience), std::optional<int>(0)) << ReadText(File("err"));
    const std::string err = ReadText(File("err"));
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find("entrybox: no audio device"), std::string::npos) << err;
    EXPECT_NE(err.find("running without sound"), std::string::npos) << err;
  }
}

// A silent speaker costs nothing: the device is paused while nothing sounds (SDL's disk driver
// writes no samples then, where a running device writes 96 KB a second), from its start and
// again half a second after each click, and each key typed after a pause wakes it for a whole
// click of 3 ms, none lost or cut short.
TEST_F(WindowTest, TheSpeakerRestsWhileSilentAndWakesForEachClick) {
  ASSERT_NO_FATAL_FAILURE(Start());
  const auto audioBytes = [&] {
    std::error_code error;
    const auto bytes = std::filesystem::file_size(Audio(), error);
    return error ? uintmax_t{0} : bytes;
  };
  // Whether the audio stops growing for a whole second within the patience; a running device
  // grows it by 4 KB (the disk driver's buffer) every 43 ms.
  const auto rests = [&] {
    const Clock::time_point deadline = Clock::now() + kPatience;
    uintmax_t size = audioBytes();
    Clock::time_point since = Clock::now();
    while (Clock::now() < deadline) {
      std::this_thread::sleep_for(milliseconds(20));
      if (audioBytes() != size) {
        size = audioBytes();
        since = Clock::now();
      } else if (Clock::now() - since >= milliseconds(1000)) {
        return true;
      }
    }
    return false;
  };
  const Clock::time_point started = Clock::now();
  EXPECT_TRUE(rests()) << "the device runs before anything sounded";
  for (const char* key : {"a", "b"}) {
    Xdo({"type", key});
    // Past the blink at whose end the key is taken and clicks.
    std::this_thread::sleep_for(milliseconds(400));
    EXPECT_TRUE(rests()) << "the device runs on after the click of " << key;
  }
  Xdo({"key", "Return"});
  Xdo({"key", "Escape"});
  EXPECT_EQ(program_->Wait(kPatience), std::optional<int>(0)) << ReadText(File("err"));
  const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
  EXPECT_TRUE(ClicksAreRight(2));
  // What was written: the two clicks, each with the half second of silence before it pauses
  // again, and the blocks around a pause; far less than the session's length.
  const double written = static_cast<double>(ReadBytes(Audio()).size()) / 2 / kRate;
  EXPECT_LT(written, 2.0) << "seconds of audio for a session of " << seconds << " s";
  EXPECT_GT(seconds, 3.0);
}

}  // namespace
