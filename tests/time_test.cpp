// Tests of the time room: the program's clock on top of the host's.
#include <gtest/gtest.h>

#include <cstdint>

#include "hosts/kit/time/programclock.h"

namespace {

// ---- The program's clock ------------------------------------------------------------------

// A sleep counts what it asked for however long it took, a key in a sleep lands inside it
// (never at its very start, where the program last looked), the keys of one wait share the
// first one's time, and a wait without keys lasts as long as it did.
TEST(ProgramClock, SleepsCountWhatTheyAskedAndWaitsWhatTheyTook) {
  ProgramClock t;
  t.SleepStarts(1'000, 100'000);
  EXPECT_EQ(t.KeyAt(1'000), 1u);
  EXPECT_EQ(t.KeyAt(41'000), 40'000u);
  EXPECT_EQ(t.KeyAt(190'000), 100'000u) << "a key while the sleep overslept";
  t.SleepEnds();
  EXPECT_EQ(t.Now(), 100'000u);
  t.WaitStarts(200'000);
  EXPECT_EQ(t.KeyAt(230'000), 130'000u);
  EXPECT_EQ(t.KeyAt(230'050), 130'000u);
  t.WaitEnds(230'100);
  EXPECT_EQ(t.Now(), 130'000u);
  t.WaitStarts(300'000);
  t.WaitEnds(310'000);
  EXPECT_EQ(t.Now(), 140'000u);
  t.SleepStarts(310'000, 3'000);
  t.SleepEnds();
  EXPECT_EQ(t.Now(), 143'000u);
}

// What a sleep overslept and what the program ran between its waits are no program time: a
// click, two tone changes a 3 ms sleep apart, is 3 ms long however late the host woke and
// however long the drawing before and after took; a tone change while the program runs is at
// the end of its last wait.
TEST(ProgramClock, OversleepingAndDrawingAreNoProgramTime) {
  ProgramClock clock;
  EXPECT_EQ(clock.At(1000), 0u) << "drawing before the first wait";
  clock.SleepStarts(1000, 3000);
  clock.SleepEnds();  // woke at 4000, on time
  EXPECT_EQ(clock.At(4500), 3000u);
  clock.SleepStarts(5000, 3000);
  clock.SleepEnds();  // woke at 10000, 2 ms late
  EXPECT_EQ(clock.At(10000), 6000u);
  EXPECT_EQ(clock.At(10500), 6000u) << "drawing after it";
  const uint64_t clickStarts = clock.At(11000);
  clock.SleepStarts(11000, 3000);
  clock.SleepEnds();  // woke at 20000, 6 ms late
  EXPECT_EQ(clock.At(20000) - clickStarts, 3000u);
  EXPECT_EQ(clock.At(20000), 9000u);
  clock.SleepStarts(21000, 0);
  EXPECT_EQ(clock.At(21000), 9000u) << "a sleep of nothing is over at once";
  clock.SleepEnds();
  EXPECT_EQ(clock.Now(), 9000u);
}

// A replay's step comes at the host time its program time falls at in the sleep or wait
// under way, and what happens while it is carried out is at the step's time.
TEST(ProgramClock, AReplaysStepsSayWhatTheTimeIs) {
  ProgramClock clock;
  clock.SleepStarts(5000, 100'000);
  EXPECT_EQ(clock.HostTimeOf(0), 5000u);
  EXPECT_EQ(clock.HostTimeOf(99'100), 104'100u);
  clock.Reached(99'100);
  EXPECT_EQ(clock.At(130'000), 99'100u) << "the step was late, its beep is not";
  clock.SleepEnds();
  EXPECT_EQ(clock.At(131'000), 100'000u);
  clock.WaitStarts(131'000);
  EXPECT_EQ(clock.HostTimeOf(150'000), 181'000u);
  clock.Reached(150'000);
  EXPECT_EQ(clock.At(190'000), 150'000u);
  clock.WaitEndsAt(150'000);
  EXPECT_EQ(clock.Now(), 150'000u);
}

// A replay keeps to its schedule: a sleep that overslept is made up in the next one's end, and
// what the program does after it, or what a step does however late it runs, is due at its
// program time's place on the schedule. Off the schedule the host's time is the time.
TEST(ProgramClock, AReplayKeepsToItsSchedule) {
  ProgramClock clock;
  EXPECT_EQ(clock.DueAt(40'000), 40'000u);
  clock.KeepPace(50'000);
  clock.SleepStarts(50'000, 100'000);
  EXPECT_EQ(clock.HostTimeOf(clock.Now() + 100'000), 150'000u);
  clock.SleepEnds();  // woke at 170'000, 20 ms late
  EXPECT_EQ(clock.DueAt(171'000), 150'000u) << "a click after the late sleep";
  clock.SleepStarts(175'000, 100'000);
  EXPECT_EQ(clock.HostTimeOf(clock.Now() + 100'000), 250'000u) << "the late sleep made up";
  clock.Reached(130'000);
  EXPECT_EQ(clock.DueAt(300'000), 180'000u) << "a step carried out late";
  EXPECT_EQ(clock.DueAt(179'000), 179'000u) << "never later than now";
}

}  // namespace
