// The scripted host: the program on a memory screen with a virtual clock, driven by a script
// of keys, waits and snapshots. The clock moves only when the program waits (BiosDelay(n)
// advances it by exactly n ms; drawing takes no time), and the script is read whenever the
// clock reaches its next wait, so a run is the same every time. entrybox-play runs on it, and
// so does the page's exact test mode.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "hosts/kit/screen/png.h"
#include "hosts/kit/screen/screenimage.h"
#include "hosts/kit/script/script.h"
#include "hosts/kit/script/scriptplayer.h"
#include "platform/port.h"

// One thing that happened, at a virtual time.
struct TraceEvent {
  uint64_t micros = 0;  // virtual time since the program started
  std::string what;     // "sound 100", "nosound", "beep", "graphics on", "graphics off", "exit 0"
};

// What the runner does with a snapshot; false stops the run (the file could not be written).
using SnapHandler = std::function<bool(const ScriptStep& step, const PalettePng& shot)>;
// Where each event goes as it happens, instead of into the result's trace.
using TraceSink = std::function<void(const TraceEvent& event)>;
// What the runner does when the program drew and the clock is about to move on (Last false),
// and once more when graphics end or the run does (Last true): Micros is the virtual time, and
// the screen shows what it shows from then on.
using FrameHandler = std::function<void(uint64_t micros, bool last)>;

// Everything a headless run produced.
struct PlayResult {
  int exitCode = 0;           // the program's exit code, or 124 when the script ran out
  bool scriptRanOut = false;  // the script ended while the program still ran
  std::optional<ScriptError> scriptFault;  // a fault met in the script while the program ran
  std::vector<TraceEvent> trace;           // the events in order
  PalettePng finalScreen;                  // the screen when the program ended or left graphics
};

// The scripted host itself, for a host that runs on its clock and script (the page's exact
// test mode) as well as for PlayScript.
class ScriptedHost : public Host {
 public:
  ScriptedHost(const std::vector<ScriptStep>& steps, const SnapHandler& onSnap, PlayResult& result)
      : list_(steps), player_(*list_, Snapper(onSnap)), result_(result) {}
  // Steps as Steps hands them out, each event to Trace when there is one.
  ScriptedHost(StepSource& steps, const SnapHandler& onSnap, PlayResult& result,
               TraceSink trace = {})
      : player_(steps, Snapper(onSnap)), result_(result), trace_(std::move(trace)) {}

  uint64_t Now() override { return now_; }

  // Frames of what the program drew go to OnFrame.
  void WatchFrames(FrameHandler onFrame) { onFrame_ = std::move(onFrame); }

  // The clock jumps to each moment in the sleep where steps of the script are due, and then to
  // the sleep's end.
  void Sleep(uint64_t micros) override {
    Frame(false);
    Script([&] {
      player_.SleepStarts(now_, micros);
      const uint64_t end = now_ + micros;
      for (std::optional<uint64_t> next; (next = player_.Next());) {
        now_ = *next;
        player_.RunNext();
      }
      now_ = end;
    });
  }

  // Nothing happens until the script's next steps are due, so the clock jumps there, until a
  // key has come.
  void WaitForKey() override {
    Frame(false);
    Script([&] {
      player_.KeyWaitStarts(now_);
      for (std::optional<uint64_t> next; (next = player_.Next());) {
        now_ = std::max(now_, *next);
        player_.RunNext();
      }
    });
  }

  bool OpenScreen(int, int, const std::array<DacColour, 16>&) override {
    Record("graphics on");
    drawn_ = true;
    return true;
  }
  void ScreenChanged() override { drawn_ = true; }
  void CloseScreen() override {
    KeepFinalScreen();
    Frame(true);
    Record("graphics off");
  }

  void Speaker(unsigned hz) override { Record(hz ? "sound " + std::to_string(hz) : "nosound"); }
  void Beep() override { Record("beep"); }

  // Keys given before the first wait are in the buffer before the program's first step.
  void ProgramStarting() override {
    Script([&] { player_.Start(); });
  }

  void ProgramEnding(int code) override {
    KeepFinalScreen();
    Frame(true);
    Record("exit " + std::to_string(code));
  }

  // The script ran out: the screen as it stands is the last one there is.
  void Stopped() {
    KeepFinalScreen();
    Frame(true);
  }

 private:
  // The player's snaps: the screen as it is now to OnSnap.
  static ScriptPlayer::SnapHandler Snapper(const SnapHandler& onSnap) {
    return [&onSnap](const ScriptStep& step) { return onSnap(step, TakeScreenShot()); };
  }

  // Runs Steps of the script; when they stop the program, the result says why.
  template <typename Steps>
  void Script(const Steps& steps) {
    try {
      steps();
    } catch (const HostStop&) {
      result_.scriptRanOut = player_.RanOut();
      result_.scriptFault = player_.Fault();
      throw;
    }
  }

  void Record(std::string what) {
    if (trace_) {
      trace_({now_, std::move(what)});
    } else {
      result_.trace.push_back({now_, std::move(what)});
    }
  }

  void KeepFinalScreen() {
    if (!finalKept_) result_.finalScreen = TakeScreenShot();
    finalKept_ = true;
  }

  // Hands on a frame when the program drew since the last one, and the last frame once.
  void Frame(bool last) {
    if (!onFrame_ || framesDone_) return;
    if (last) {
      framesDone_ = true;
      onFrame_(now_, true);
    } else if (drawn_) {
      drawn_ = false;
      onFrame_(now_, false);
    }
  }

  std::optional<StepList> list_;  // the steps, when they were given as a list
  ScriptPlayer player_;
  PlayResult& result_;
  TraceSink trace_;
  uint64_t now_ = 0;
  bool finalKept_ = false;
  FrameHandler onFrame_;     // where frames go; none by default
  bool drawn_ = false;       // the program drew since the last frame
  bool framesDone_ = false;  // the last frame has been handed on
};

// Runs Program under Steps on the scripted host with a heap of HeapBytes.
PlayResult PlayScript(const std::vector<ScriptStep>& steps, const std::function<void()>& program,
                      const SnapHandler& onSnap, size_t heapBytes = kDefaultHeapBytes);
// The same with the steps as Steps hands them out and each event to Trace as it happens, so
// that neither is held: memory stays the same whatever the script's length. Frames of what
// the program drew go to OnFrame when given.
PlayResult PlayScript(StepSource& steps, const std::function<void()>& program,
                      const SnapHandler& onSnap, const TraceSink& trace,
                      size_t heapBytes = kDefaultHeapBytes, const FrameHandler& onFrame = {});

// A trace as text: one "MS EVENT" line an event, MS in milliseconds with up to 3 decimals.
std::string FormatTrace(const std::vector<TraceEvent>& trace);
// One event's line of it, with its "\n".
std::string FormatTraceEvent(const TraceEvent& event);
