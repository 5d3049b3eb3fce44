// A script carried out on a program's timeline, the same way on every host: the steps up to
// each wait run when the timeline reaches the end of the wait before them, and a `wait 0` ends
// when the program next sleeps or waits for a key. Keys and breaks go into the PC; snaps go to
// the host's handler. The runner's virtual clock and the window's replay both step through it.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "hosts/kit/script/script.h"

class ScriptPlayer {
 public:
  // What a script that runs out while the program still runs ends it with.
  static constexpr int kRanOut = 124;
  // The line a host tells that with (after its program's name).
  static constexpr const char* kRanOutLine = "the script ended while the program was still running";
  // What a fault in the script, or a snap that cannot be written, ends it with.
  static constexpr int kFailed = 2;

  // What the host does with a snap step; false stops the run (the snap could not be written).
  using SnapHandler = std::function<bool(const ScriptStep& step)>;

  // Plays the steps Steps hands out (Steps must outlive the player).
  ScriptPlayer(StepSource& steps, SnapHandler onSnap) : steps_(steps), onSnap_(std::move(onSnap)) {}

  // The program is starting at time 0: the steps before the first wait.
  void Start() { Run(0); }
  // The program starts to sleep or wait for a key at program time Now: a pending `wait 0`
  // ends here.
  void ProgramWaits(uint64_t now);
  // The program time the current wait ends at; nothing while a `wait 0` is pending.
  std::optional<uint64_t> Due() const;
  // Carries out the steps after the wait that ended at program time Now, up to and including
  // the next wait. At the end of the script, at a fault in it or at a snap that fails, throws
  // HostStop (kRanOut or kFailed).
  void Run(uint64_t now);

  // The script ran out while the program still ran.
  bool RanOut() const { return ranOut_; }
  // The fault in the script that stopped the run, if one did.
  const std::optional<ScriptError>& Fault() const { return steps_.Fault(); }

 private:
  StepSource& steps_;
  SnapHandler onSnap_;
  uint64_t due_ = 0;         // when the current wait ends
  bool atNextWait_ = false;  // the current wait ends when the program next waits
  bool ranOut_ = false;
};
