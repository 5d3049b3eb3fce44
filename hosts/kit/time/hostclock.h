// The window host's steady clock: microseconds since the host started, read the same way by the
// program's thread and the audio thread. The program's clock on top of it is programclock.h.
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
