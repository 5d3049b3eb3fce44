// The program's clock, kept on a real one by every host that runs on real time (the window and
// the page), for their speakers, recordings and replays alike. Its one rule: program time is
// what the program asked its sleeps to last plus the time it waited for keys; what a sleep
// overslept never counts, and neither does the time the program runs between its waits
// (drawing takes none). So it reads what the runner's virtual clock reads at the same point of
// the program: a key stamped on it falls into the same blink cycle when a script puts it back
// on the runner, and a click, a 3 ms sleep between two tone changes, is 3 ms long on it however
// late a busy machine woke the program. It reads no clock itself: it is given host microseconds.
#pragma once

#include <cstdint>
#include <optional>

class ProgramClock {
 public:
  // Program time, in microseconds since the program started, while it runs between its waits.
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

  // The program time of what happens at host time HostMicros (a key that reaches the PC, a tone
  // change). While the program runs: Now(). In a sleep: the host time since it started, at
  // least 1 us (after the program's last look at the buffer) and at most the sleep's length. In
  // a wait: the time since it started, at least 1 us, and from its first key on that key's
  // time (the program sees them all at once when it resumes). In a replay, where the script's
  // steps say what the time is: the time of the step being carried out (Reached).
  uint64_t At(uint64_t hostMicros) const;
  // At for a key that reaches the PC: the wait's keys have its time from then on.
  uint64_t KeyAt(uint64_t hostMicros);

  // A replay keeps to a schedule: from host time HostMicros on, program time passes with the
  // host's, each program moment due at a host time of its own, so that what a sleep overslept
  // or the drawing took is made up in the sleeps after it instead of adding up, and a replay
  // lasts as long as the session did.
  void KeepPace(uint64_t hostMicros) {
    paced_ = true;
    paceStart_ = hostMicros - program_;
  }
  // The host time at which program time Micros falls: on the schedule, its own; otherwise in
  // the current sleep or wait, from when that started. A replay's step comes then, however long
  // the program's drawing took.
  uint64_t HostTimeOf(uint64_t micros) const;
  // The host time what happens at host time HostMicros was due at: on the schedule, that of its
  // program time (At), which real time may have passed; otherwise HostMicros. Tone changes are
  // stamped with it, so that a replay sounds on its schedule.
  uint64_t DueAt(uint64_t hostMicros) const;
  // A replay's step due at program time Micros is being carried out in the current sleep or
  // wait: until it ends, what happens is at Micros.
  void Reached(uint64_t micros) { reached_ = micros; }

 private:
  enum class State { kRunning, kSleeping, kWaiting };
  State state_ = State::kRunning;
  uint64_t program_ = 0;              // program time at the start of the current sleep or wait
  uint64_t hostStart_ = 0;            // host time the current sleep or wait started
  uint64_t sleepMicros_ = 0;          // the current sleep's length
  std::optional<uint64_t> waitKeys_;  // the program time of the current wait's keys
  std::optional<uint64_t> reached_;   // the replay's step being carried out
  bool paced_ = false;                // on a replay's schedule
  uint64_t paceStart_ = 0;            // the schedule's host time of program time 0
};
