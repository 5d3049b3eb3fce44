// Tests of the window's session recorder away from the window: the program run on a host whose
// clock runs like a busy machine's (sleeps that oversleep, drawing that takes time), its keys
// recorded on the program's timeline and played back on the headless runner, which must give
// the same events at the same program times, the same screen and the same exit code; the
// recorder's lines, each a script line that gives its key back; Print Screen's snaps and files;
// and what a failing write leaves.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "demo/demo.h"
#include "hosts/kit/keyboard/keyaction.h"
#include "hosts/kit/keyboard/pckeys.h"
#include "hosts/kit/script/script.h"
#include "hosts/kit/script/scriptedhost.h"
#include "hosts/kit/time/programclock.h"
#include "hosts/sdl/printscreen.h"
#include "hosts/sdl/recorder.h"
#include "tests/testkit/files.h"
#include "tests/testkit/playkit.h"
#include "tests/testkit/screens.h"

namespace {

KeyAction Key(char c) {
  return {KeyAction::Kind::kKey, *PcKeyForChar(static_cast<unsigned char>(c))};
}
KeyAction Key(uint8_t code, uint8_t scan) {
  return {KeyAction::Kind::kKey, {code, scan}};
}

// A key pressed at a moment of the host's clock.
struct Press {
  uint64_t hostMicros;
  KeyAction action;
};

// A host like the window on a loaded machine: every sleep lasts up to 70 ms longer than it
// asked, drawing takes time, and keys come at moments of its own clock. The recorder stamps
// them on the program's timeline as the window does; the trace is kept on that timeline too.
class BusyHost : public Host {
 public:
  BusyHost(std::vector<Press> presses, SessionRecorder& recorder, std::string recording)
      : presses_(std::move(presses)), recorder_(recorder), recording_(std::move(recording)) {}

  uint64_t Now() override { return host_; }

  void Sleep(uint64_t micros) override {
    timeline_.SleepStarts(host_, micros);
    const uint64_t end = host_ + micros + oversleep_(random_);
    PressUntil(end);
    host_ = end;
    timeline_.SleepEnds();
  }

  void WaitForKey() override {
    timeline_.WaitStarts(host_);
    if (next_ == presses_.size()) throw HostStop{99};  // no key would ever come
    PressUntil(std::max(host_, presses_[next_].hostMicros));
    timeline_.WaitEnds(host_ + 400);
  }

  bool OpenScreen(int, int, const std::array<DacColour, 16>&) override {
    Record("graphics on");
    return true;
  }
  void ScreenChanged() override { host_ += 350; }
  void CloseScreen() override {
    finalScreen = TakeScreenShot();
    closed_ = true;
    Record("graphics off");
  }
  void Speaker(unsigned hz) override { Record(hz ? "sound " + std::to_string(hz) : "nosound"); }
  void Beep() override { Record("beep"); }
  void ProgramEnding(int code) override {
    if (!closed_) finalScreen = TakeScreenShot();  // a break leaves graphics on
    Record("exit " + std::to_string(code));
    recorder_.Close(timeline_.Now(), "the program ended");
  }

  std::vector<TraceEvent> trace;  // the events, on the program's timeline
  PalettePng finalScreen;
  uint64_t HostMicros() const { return host_; }
  uint64_t ProgramMicros() const { return timeline_.Now(); }
  bool everyPrefixParsed = true;  // the recording was a valid script after each key

 private:
  void Record(std::string what) { trace.push_back({timeline_.Now(), std::move(what)}); }

  // The keys pressed up to host time End, each when it comes.
  void PressUntil(uint64_t end) {
    while (next_ < presses_.size() && presses_[next_].hostMicros <= end) {
      host_ = std::max(host_, presses_[next_].hostMicros);
      const KeyAction& action = presses_[next_++].action;
      DeliverKey(action);
      recorder_.Key(action, timeline_.KeyAt(host_));
      everyPrefixParsed &= !ParseScript(ReadBytes(recording_)).error;
    }
  }

  std::vector<Press> presses_;
  SessionRecorder& recorder_;
  std::string recording_;
  size_t next_ = 0;
  uint64_t host_ = 0;
  bool closed_ = false;  // graphics ended
  ProgramClock timeline_;
  std::mt19937 random_{20261222};
  std::uniform_int_distribution<uint64_t> oversleep_{0, 70'000};
};

// Keys at irregular moments of the host's clock: one in the first blink, one during a blink
// delay, a burst faster than the loop takes keys, Backspace, one at a poll's edge; then one of
// the ways out: Enter and Escape on the result screen, Ctrl-Break in the box, or Enter with
// Escape typed ahead of it, 0.7 ms later in the same blink delay.
std::vector<Press> Session(const std::vector<Press>& wayOut) {
  std::vector<Press> presses = {{350'000, Key('a')}, {1'234'567, Key('b')}};
  uint64_t at = 2'000'000;
  for (char c : std::string("cdefghi")) presses.push_back({at += 900, Key(c)});
  presses.push_back({2'950'000, Key(8, 0x0E)});
  presses.push_back({3'100'000, Key(0, 0x4B)});  // Left: 0, then K a cycle later
  presses.insert(presses.end(), wayOut.begin(), wayOut.end());
  return presses;
}

// The program's timeline, not the host's clock, is what a key is stamped with: played back on
// the runner, a session recorded on a machine that oversleeps gives every event at the same
// program time, the same final screen and the same exit code, however it ended: the recording
// ends where the session did, and the runner lets the program finish what it does then.
TEST(Recorder, ARecordingOnABusyMachineReplaysOnTheRunnerExactly) {
  struct Case {
    const char* name;
    std::vector<Press> wayOut;
    int code;
  };
  const Case cases[] = {
      {"escape_on_the_result", {{5'600'000, Key(13, 0x1C)}, {7'300'000, Key(27, 0x01)}}, 0},
      {"ctrl_break_in_the_box", {{3'300'000, {KeyAction::Kind::kBreak, {}}}}, 255},
      {"escape_typed_ahead", {{5'600'000, Key(13, 0x1C)}, {5'600'700, Key(27, 0x01)}}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir("record");
    const std::string path = (dir.Path() / "session.play").string();
    SessionRecorder recorder;
    std::string reason;
    ASSERT_TRUE(recorder.Open(path, "test", reason)) << reason;
    BusyHost host(Session(c.wayOut), recorder, path);
    InstallHost(&host);
    const int code = RunProgram(EntryBoxDemo);
    InstallHost(nullptr);
    ASSERT_EQ(code, c.code);
    EXPECT_TRUE(host.everyPrefixParsed) << "a recording cut after some key is no script";
    // The machine was busy enough that its clock says nothing about the program's time.
    EXPECT_GT(host.HostMicros(), host.ProgramMicros() + 500'000);

    const std::string text = ReadText(path);
    const ParsedScript script = ParseText(text);
    ASSERT_FALSE(script.error) << script.error->line << ": " << script.error->message;
    const ScriptedRun replay = PlaySnaps(script.steps, EntryBoxDemo);
    EXPECT_EQ(replay.result.exitCode, c.code) << text;
    EXPECT_FALSE(replay.result.scriptRanOut);
    EXPECT_EQ(FormatTrace(replay.result.trace), FormatTrace(host.trace)) << text;
    EXPECT_TRUE(SameScreen(std::string("record_busy_") + c.name, replay.result.finalScreen,
                           host.finalScreen));
    // The burst, less what Backspace took, and the Left arrow's scan code as a character.
    if (c.code == 0) {
      EXPECT_EQ(Count(replay.result, "sound 100"), 10);
    }
  }
}

// Every buffer entry the recorder writes is a script line that enters exactly that entry;
// names where the language has them, code N SCAN for the rest.
TEST(Recorder, EveryLineGivesItsKeyBack) {
  struct Case {
    KeyAction action;
    const char* line;
  };
  for (const Case& c :
       {Case{Key('a'), "type a"}, Case{Key('A'), "type A"}, Case{Key('~'), "type ~"},
        Case{Key(' '), "key Space"}, Case{Key('#'), "key Shift-3"},
        Case{Key(13, 0x1C), "key Enter"}, Case{Key(3, 0x2E), "key Ctrl-C"},
        Case{Key(0, 0x0F), "key Shift-Tab"}, Case{Key(130, 18), "code 130 18"},
        Case{Key('a', 0), "code 97 0"}, Case{{KeyAction::Kind::kBreak, {}}, "key Ctrl-Break"}}) {
    EXPECT_EQ(SessionRecorder::Line(c.action), c.line);
  }
  for (int entry = 0; entry < 65536; ++entry) {
    const PcKey key{static_cast<uint8_t>(entry >> 8), static_cast<uint8_t>(entry)};
    const std::string line = SessionRecorder::Line({KeyAction::Kind::kKey, key});
    const ParsedScript parsed = ParseText(line);
    ASSERT_FALSE(parsed.error) << line;
    ASSERT_EQ(parsed.steps.size(), 1u) << line;
    EXPECT_EQ(parsed.steps[0].code, key.code) << line;
    EXPECT_EQ(parsed.steps[0].scan, key.scan) << line;
  }
  for (const auto& [micros, text] : {std::pair<uint64_t, const char*>{1, "0.001"},
                                     {1500, "1.5"},
                                     {200'000, "200"},
                                     {1'234'567, "1234.567"},
                                     {10, "0.01"}}) {
    EXPECT_EQ(SessionRecorder::Millis(micros), text);
  }
}

// A Print Screen is a snap of its file in the recording, or a comment when no snap line can
// name it; the closing wait brings the script to where the session ended, and there is none
// when it ended at the last key's moment.
TEST(Recorder, ScreenshotsAreSnapsAndTheEndIsAWait) {
  ScratchDir dir("record");
  const std::string path = (dir.Path() / "r.play").string();
  SessionRecorder recorder;
  std::string reason;
  ASSERT_TRUE(recorder.Open(path, "9.9", reason)) << reason;
  recorder.Key(Key('a'), 1500);
  recorder.Screenshot("shots/entrybox-0001.png", 2500);
  recorder.Screenshot("odd #name.png", 2500);
  recorder.Screenshot("#shots/entrybox-0001.png", 2500);  // the whole line a comment
  recorder.Screenshot(" shots/entrybox-0001.png", 2500);  // a snap of another file
  recorder.Screenshot("shots/entrybox-0001.png\nbreak", 2500);
  recorder.Close(100'000, "the program ended with exit code 0");
  const std::string text = ReadText(path);
  EXPECT_TRUE(text.starts_with("# entrybox 9.9 recording, ")) << text;
  EXPECT_TRUE(
      text.ends_with("wait 1.5\ntype a\nwait 1\nsnap shots/entrybox-0001.png\n"
                     "# a screenshot a script cannot name\n# a screenshot a script cannot name\n"
                     "# a screenshot a script cannot name\n# a screenshot a script cannot name\n"
                     "wait 97.5\n"
                     "# the program ended with exit code 0\n"))
      << text;
  EXPECT_FALSE(ParseText(text).error);

  // A session that ended at its last key's moment (Escape on the result screen) needs no wait.
  SessionRecorder atOnce;
  ASSERT_TRUE(atOnce.Open(path, "9.9", reason)) << reason;
  atOnce.Key(Key(27, 0x01), 3000);
  atOnce.Close(3000, "the program ended with exit code 0");
  EXPECT_TRUE(ReadText(path).ends_with("wait 3\nkey Esc\n# the program ended with exit code 0\n"))
      << ReadText(path);
}

// A recording that can no longer grow (here: past the file size limit) ends at its last
// whole line, says so once, and takes no more.
TEST(Recorder, AWriteFailureEndsTheRecordingAtAWholeLine) {
  ScratchDir dir("record");
  const std::string path = (dir.Path() / "r.play").string();
  SessionRecorder recorder;
  std::string reason;
  ASSERT_TRUE(recorder.Open(path, "9.9", reason)) << reason;
  const size_t header = ReadBytes(path).size();
  rlimit before{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
  const auto oldHandler = signal(SIGXFSZ, SIG_IGN);
  rlimit small = before;
  small.rlim_cur = header + 40;  // room for a few lines, and part of one
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  // Standard error into a pipe, which no file size limit applies to.
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  std::fflush(stderr);
  const int savedStderr = dup(2);
  dup2(pipeFds[1], 2);
  EXPECT_FALSE(recorder.Failed());
  for (uint64_t i = 1; i <= 10; ++i) recorder.Key(Key('x'), i * 1000);
  recorder.Close(20'000, "the program ended with exit code 0");
  EXPECT_TRUE(recorder.Failed()) << "the window ends such a session with exit code 2";
  std::fflush(stderr);
  dup2(savedStderr, 2);
  close(savedStderr);
  close(pipeFds[1]);
  setrlimit(RLIMIT_FSIZE, &before);
  signal(SIGXFSZ, oldHandler);
  std::string err;
  char chunk[256];
  for (ssize_t n; (n = read(pipeFds[0], chunk, sizeof chunk)) > 0;) err.append(chunk, n);
  close(pipeFds[0]);
  EXPECT_EQ(err,
            "entrybox: cannot write the recording '" + path + "' (File too large); it ends here\n");
  const std::string text = ReadText(path);
  EXPECT_TRUE(text.ends_with("type x\n")) << text;
  const ParsedScript script = ParseText(text);
  ASSERT_FALSE(script.error) << script.error->message;
  EXPECT_GT(script.steps.size(), 2u);
}

// Print Screen's files: the first number not taken, in the folder given (the name inside it is
// what a recording's snap names); a folder that is gone or full of shots gets nothing, and the
// line says why.
TEST(Screenshots, NumberedFilesAndWhyNone) {
  ScratchDir dir("shots");
  const std::string folder = dir.Path().string();
  WriteBytes(dir.Path() / "entrybox-0002.png", {});
  ScreenshotFolder shots(folder);
  std::string reason;
  EXPECT_TRUE(shots.CheckWritable(reason)) << reason;
  testing::internal::CaptureStderr();
  EXPECT_EQ(shots.Take(), "entrybox-0001.png");
  EXPECT_EQ(shots.Take(), "entrybox-0003.png");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "entrybox: screenshot written to " + folder + "/entrybox-0001.png\n" +
                "entrybox: screenshot written to " + folder + "/entrybox-0003.png\n");
  const std::optional<PalettePng> shot = ReadPalettePng(folder + "/entrybox-0001.png");
  ASSERT_TRUE(shot);
  EXPECT_TRUE(SameScreen("shots_video_memory", *shot, TakeScreenShot()));

  ScreenshotFolder gone(folder + "/gone");
  EXPECT_FALSE(gone.CheckWritable(reason));
  EXPECT_EQ(reason, "No such file or directory");
  testing::internal::CaptureStderr();
  EXPECT_EQ(gone.Take(), "");
  EXPECT_NE(testing::internal::GetCapturedStderr().find("cannot write the screenshot '" + folder +
                                                        "/gone/entrybox-0001.png': No such"),
            std::string::npos);

  const std::filesystem::path full = dir.Path() / "full";
  std::filesystem::create_directory(full);
  for (int n = 1; n <= 9999; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "entrybox-%04d.png", n);
    WriteBytes(full / name, {});
  }
  ScreenshotFolder taken(full.string());
  testing::internal::CaptureStderr();
  EXPECT_EQ(taken.Take(), "");
  EXPECT_NE(testing::internal::GetCapturedStderr().find("entrybox-9999.png is taken"),
            std::string::npos);
}

}  // namespace
