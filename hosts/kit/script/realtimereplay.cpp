// A script's steps at their moments of a real clock.
#include "hosts/kit/script/realtimereplay.h"

#include <optional>

void RealTimeReplay::Sleep(uint64_t micros) {
  player_.SleepStarts(clock_.Now(), micros);
  for (std::optional<uint64_t> next; (next = player_.Next());) Step(*next);
}

void RealTimeReplay::WaitForKey() {
  player_.KeyWaitStarts(clock_.Now());
  std::optional<uint64_t> reached;
  for (std::optional<uint64_t> next; (next = player_.Next());) {
    Step(*next);
    reached = *next;
  }
  // Ends the wait at the last step's program time, or at the present when no step came.
  clock_.WaitEndsAt(reached.value_or(clock_.Now()));
}

void RealTimeReplay::Step(uint64_t micros) {
  // Host time passes first, then the clock is told the moment, so the step runs with both there.
  waiter_.PassUntil(clock_.HostTimeOf(micros));
  clock_.Reached(micros);
  player_.RunNext();
}
