// The hosts' clocks: the window host's steady clock (microseconds since the host started, read
// the same way by the program's thread and the audio thread), and the program's clock that every
// real-clock host keeps on top of its own.
#pragma once

#include <chrono>
#include <cstdint>

class HostClock {
 public:
  // Microseconds since the clock was made.
  uint64_t Micros() const {
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                     std::chrono::steady_clock::now() - start_)
                                     .count());
  }

 private:
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

// The program's clock: the host's, less what sleeps overslept. The time the program meant to
// sleep passes exactly; the time it runs or waits for keys passes as it does. So a click that is
// a 3 ms sleep between two tone changes is 3 ms apart on this clock however late the host woke.
// It reads no clock itself: it is given host microseconds.
class ProgramClock {
 public:
  // The program begins a sleep of Micros at host time HostNow.
  void SleepStarts(uint64_t hostNow, uint64_t micros) { sleepEnd_ = Micros(hostNow) + micros; }
  // Its sleep is over at host time HostNow (no earlier than it asked).
  void SleepEnds(uint64_t hostNow) { overslept_ = hostNow - sleepEnd_; }
  // The program's time at host time HostNow.
  uint64_t Micros(uint64_t hostNow) const { return hostNow - overslept_; }

 private:
  uint64_t overslept_ = 0;  // host time the sleeps lasted beyond what the program asked
  uint64_t sleepEnd_ = 0;   // the program's time the sleep under way ends at
};
