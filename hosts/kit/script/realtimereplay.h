// A script replayed in real time, as the window's --replay and the page's #replay= play it: the
// script player's steps on a host's program clock, each at the host time its program moment
// falls at (on the replay's schedule, ProgramClock::KeepPace), in their order however far real
// time has run past them, so that real time spent writing a snap or drawing never moves a step
// past the program's next one. The host passes its own time between them, doing its own work.
#pragma once

#include <cstdint>

#include "hosts/kit/script/scriptplayer.h"
#include "hosts/kit/time/programclock.h"

class RealTimeReplay {
 public:
  // What the host does while its time passes.
  class Waiter {
   public:
    // Lets the host's time pass up to host time HostMicros (at once when that has passed),
    // handling its events and frames meanwhile.
    virtual void PassUntil(uint64_t hostMicros) = 0;

   protected:
    ~Waiter() = default;
  };

  // Plays Player's steps on Clock, passing time through Waiter (all must outlive the replay).
  RealTimeReplay(ScriptPlayer& player, ProgramClock& clock, Waiter& waiter)
      : player_(player), clock_(clock), waiter_(waiter) {}

  // The program has started a sleep of Micros on the clock: every step due in it, at its end
  // too, is carried out; the host then lets the rest of the sleep pass.
  void Sleep(uint64_t micros);
  // The program has started a wait for a key on the clock: the steps come at their times
  // until one of them gave a key (or a `wait 0` left the rest for the next wait), and the
  // clock's wait ends at the last one's time.
  void WaitForKey();

 private:
  // The steps due at program time Micros, once the host's time has come to it.
  void Step(uint64_t micros);

  ScriptPlayer& player_;
  ProgramClock& clock_;
  Waiter& waiter_;
};
