// The headless host: a virtual clock that runs the script each time it reaches the script's
// next wait, a memory screen, and a speaker that only writes the trace.
#include "hosts/headless/headless.h"

#include <algorithm>
#include <cstdio>

#include "hosts/kit/keyaction.h"

namespace {

class HeadlessHost : public Host {
 public:
  HeadlessHost(const std::vector<ScriptStep>& steps, const SnapHandler& onSnap, PlayResult& result)
      : steps_(steps), onSnap_(onSnap), result_(result) {}

  uint64_t Now() override { return now_; }

  // The script runs at every moment in the sleep where one of its waits ends; "wait 0" ends
  // at the next time the program starts to wait.
  void Sleep(uint64_t micros) override {
    if (atNextWait_) {
      atNextWait_ = false;
      RunScript();
    }
    const uint64_t end = now_ + micros;
    while (!atNextWait_ && target_ <= end) {
      now_ = target_;
      RunScript();
    }
    now_ = end;
  }

  // Nothing happens until the script's next wait ends, so the clock jumps there.
  void WaitForKey() override {
    if (atNextWait_) {
      atNextWait_ = false;
    } else {
      now_ = std::max(now_, target_);
    }
    RunScript();
  }

  bool OpenScreen(int, int, const std::array<DacColour, 16>&) override {
    Record("graphics on");
    return true;
  }
  void ScreenChanged() override {}
  void CloseScreen() override {
    KeepFinalScreen();
    Record("graphics off");
  }

  void Speaker(unsigned hz) override { Record(hz ? "sound " + std::to_string(hz) : "nosound"); }
  void Beep() override { Record("beep"); }

  // Keys given before the first wait are in the buffer before the program's first step.
  void ProgramStarting() override { RunScript(); }

  void ProgramEnding(int code) override {
    KeepFinalScreen();
    Record("exit " + std::to_string(code));
  }

  // The script ran out: the screen as it stands is the last one there is.
  void Stopped() { KeepFinalScreen(); }

 private:
  void Record(std::string what) { result_.trace.push_back({now_, std::move(what)}); }

  void KeepFinalScreen() {
    if (!finalKept_) result_.finalScreen = TakeScreenShot();
    finalKept_ = true;
  }

  // Carries out steps up to and including the next wait; at the end of the script the
  // program is stopped from outside.
  void RunScript() {
    while (next_ < steps_.size()) {
      const ScriptStep& step = steps_[next_++];
      switch (step.kind) {
        case ScriptStep::Kind::kKey:
          DeliverKey({KeyAction::Kind::kKey, {step.code, step.scan}});
          break;
        case ScriptStep::Kind::kBreak:
          DeliverKey({KeyAction::Kind::kBreak, {}});
          break;
        case ScriptStep::Kind::kSnap:
          if (!onSnap_(step, TakeScreenShot())) throw HostStop{2};
          break;
        case ScriptStep::Kind::kWait:
          if (step.micros == 0) {
            atNextWait_ = true;
          } else {
            target_ = now_ + step.micros;
          }
          return;
      }
    }
    result_.scriptRanOut = true;
    throw HostStop{124};
  }

  const std::vector<ScriptStep>& steps_;
  const SnapHandler& onSnap_;
  PlayResult& result_;
  size_t next_ = 0;
  uint64_t now_ = 0;
  uint64_t target_ = 0;      // when the script's current wait ends
  bool atNextWait_ = false;  // the current wait ends when the program next waits
  bool finalKept_ = false;
};

}  // namespace

PalettePng TakeScreenShot() {
  const ScreenView screen = VideoScreen();
  PalettePng shot;
  shot.width = kVideoMaxWidth;
  shot.height = kVideoMaxHeight;
  shot.pixels.assign(shot.width * shot.height, 0);
  for (int y = 0; y < screen.height; ++y) {
    std::copy_n(screen.pixels + y * screen.pitch, screen.width, &shot.pixels[y * shot.width]);
  }
  for (const DacColour& c : VideoPalette()) {
    shot.palette.push_back({DacTo8Bit(c.red), DacTo8Bit(c.green), DacTo8Bit(c.blue)});
  }
  return shot;
}

PlayResult PlayScript(const std::vector<ScriptStep>& steps, const std::function<void()>& program,
                      const SnapHandler& onSnap, size_t heapBytes) {
  PlayResult result;
  HeadlessHost host(steps, onSnap, result);
  InstallHost(&host);
  result.exitCode = RunProgram(program, heapBytes);
  host.Stopped();
  InstallHost(nullptr);
  return result;
}

std::string FormatTrace(const std::vector<TraceEvent>& trace) {
  std::string text;
  for (const TraceEvent& event : trace) {
    char ms[32];
    std::snprintf(ms, sizeof ms, "%llu.%03llu",
                  static_cast<unsigned long long>(event.micros / 1000),
                  static_cast<unsigned long long>(event.micros % 1000));
    std::string stamp = ms;
    while (stamp.back() == '0') stamp.pop_back();
    if (stamp.back() == '.') stamp.pop_back();
    text += stamp + " " + event.what + "\n";
  }
  return text;
}
