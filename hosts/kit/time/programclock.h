// The program's own timeline in the window: the time its sleeps asked for plus the time it
// waited for keys, which is what the headless runner's virtual clock reads at the same point of
// the program. Drawing takes no time on it, and a sleep that overslept on a busy machine still
// counts what it asked for, so a key stamped on it falls into the same blink cycle when a
// script puts it back on the runner's clock.
#pragma once

#include <cstdint>
#include <optional>

class ProgramTimeline {
 public:
  // Program time, in microseconds since the program started, between sleeps and waits.
  uint64_t Now() const { return program_; }

  // The program starts to sleep for Micros at host time HostMicros.
  void SleepStarts(uint64_t hostMicros, uint64_t micros);
  // The sleep is over: its Micros are added, however long it really took.
  void SleepEnds();
  // The program starts to wait for a key at host time HostMicros.
  void WaitStarts(uint64_t hostMicros);
  // The wait is over at host time HostMicros. A wait that took keys ends at their time; one
  // that took none lasted as long as it did.
  void WaitEnds(uint64_t hostMicros);
  // The wait is over at program time Micros (a replay's step).
  void WaitEndsAt(uint64_t micros);

  // The program time of a key that reaches the PC at host time HostMicros. In a sleep: the
  // host time since it started, at least 1 us (after the program's last look at the buffer)
  // and at most the sleep's length. In a wait: the time since it started, at least 1 us, the
  // same for every key of the wait (the program sees them all at once when it resumes).
  uint64_t KeyAt(uint64_t hostMicros);

 private:
  enum class State { kRunning, kSleeping, kWaiting };
  State state_ = State::kRunning;
  uint64_t program_ = 0;              // program time at the start of the current sleep or wait
  uint64_t hostStart_ = 0;            // host time the current sleep or wait started
  uint64_t sleepMicros_ = 0;          // the current sleep's length
  std::optional<uint64_t> waitKeys_;  // the program time of the current wait's keys
};
