// A script carried out on a program's timeline, the same way on every host: the runner's
// virtual clock, the window's replay and the page's replay and test mode all step through it,
// and only pass their own time between the moments it names.
//
// The steps up to each wait run when the program's time reaches the end of the wait before
// them, and a `wait 0` ends when the program next sleeps or waits for a key. A step due at the
// moment a sleep ends runs before the sleep returns, so a key and a poll at the same moment:
// the key first. The end of the script: what is due at its last moment all happens, the
// program's own steps at that moment included, before the player decides that the script
// ended while the program was still running; that is when the program would sleep past that
// moment or wait for a key that no step will give. Keys and breaks go into the PC; snaps go to
// the host's handler.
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
  void Start();

  // The program starts to sleep for Micros at program time Now; a pending `wait 0` ends here.
  // After the script's end, a sleep that goes past its last moment stops the run.
  void SleepStarts(uint64_t now, uint64_t micros);
  // The program starts to wait for a key at program time Now; a pending `wait 0` ends here.
  // After the script's end the wait would never end, and the run stops.
  void KeyWaitStarts(uint64_t now);
  // The program time of the next steps due in the current sleep or wait: in a sleep none after
  // its end, in a wait for a key none once a key has come; nothing when none are.
  std::optional<uint64_t> Next() const;
  // The host's time has reached Next(): its steps are carried out, up to and including the next
  // wait. The run stops (HostStop, kRanOut or kFailed) at the end of the script while the
  // program would sleep past it or wait on, at a fault in the script, or at a snap that fails.
  void RunNext();

  // The script ran out while the program still ran.
  bool RanOut() const { return ranOut_; }
  // The fault in the script that stopped the run, if one did.
  const std::optional<ScriptError>& Fault() const { return steps_.Fault(); }

 private:
  // Carries out the steps due at program time Now, up to and including the next wait.
  void Run(uint64_t now);
  // The program starts a wait at Now that lasts until Until (a sleep) or a key (none).
  void WaitStarts(uint64_t now, std::optional<uint64_t> until);
  // Stops the run: the script ran out while the program still ran.
  [[noreturn]] void RanOutNow();

  StepSource& steps_;
  SnapHandler onSnap_;
  std::optional<uint64_t> due_ = 0;  // when the next steps are due; none: at the next wait
  std::optional<uint64_t> ended_;    // the script's last moment, once it has run out
  std::optional<uint64_t> until_;    // the current sleep's end; none: a wait for a key
  bool keyCame_ = false;             // a key or break reached the PC in the current wait
  bool ranOut_ = false;
};
