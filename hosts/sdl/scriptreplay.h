// A script played into the window, step by step as the headless runner plays it: the steps up
// to each wait are carried out when the program's timeline reaches the end of the wait before
// them, and a `wait 0` ends when the program next sleeps or waits. The window waits for each
// step in real time; keys go into the PC, snaps are written, and a script that runs out stops
// the program as it does on the runner.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "hosts/kit/script.h"

class ScriptReplay {
 public:
  // What a script that runs out while the program still runs ends it with, as on the runner.
  static constexpr int kRanOut = 124;
  // What a snap that cannot be written ends it with.
  static constexpr int kSnapFailed = 2;

  // Plays Steps, read from the script Name (for messages).
  ScriptReplay(std::vector<ScriptStep> steps, std::string name)
      : steps_(std::move(steps)), name_(std::move(name)) {}

  // The program is starting: the steps before the first wait.
  void Start() { Run(0); }
  // The program starts to sleep or wait at program time Now: a `wait 0` ends here.
  void ProgramWaits(uint64_t now);
  // The program time the current wait ends at; nothing while a `wait 0` is pending.
  std::optional<uint64_t> Due() const;
  // Carries out the steps after the wait that ended at program time Now, up to and including
  // the next wait. Throws HostStop when the script runs out or a snap cannot be written.
  void Run(uint64_t now);

 private:
  std::vector<ScriptStep> steps_;
  std::string name_;
  size_t next_ = 0;
  uint64_t due_ = 0;         // when the current wait ends
  bool atNextWait_ = false;  // the current wait ends when the program next waits
};
