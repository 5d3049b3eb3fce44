// Tests of the time room: the program's clock on top of the host's.
#include <gtest/gtest.h>

#include <cstdint>

#include "hosts/kit/time/hostclock.h"

namespace {

// ---- The program's clock ------------------------------------------------------------------

// The program's clock runs with the host's except for what sleeps overslept: a click, two tone
// changes a 3 ms sleep apart, is 3 ms long on it however late the host woke, and what the
// program runs after a sleep passes as it does.
TEST(ProgramClock, WhatSleepsOversleptIsNotTheProgramsTime) {
  ProgramClock clock;
  EXPECT_EQ(clock.Micros(1000), 1000u);
  clock.SleepStarts(1000, 3000);
  clock.SleepEnds(4000);  // on time
  EXPECT_EQ(clock.Micros(4000), 4000u);
  clock.SleepStarts(5000, 3000);
  clock.SleepEnds(10000);  // 2 ms late
  EXPECT_EQ(clock.Micros(10000), 8000u);
  EXPECT_EQ(clock.Micros(10500), 8500u);
  const uint64_t clickStarts = clock.Micros(11000);
  clock.SleepStarts(11000, 3000);
  clock.SleepEnds(20000);  // 6 ms late, 8 ms in all
  EXPECT_EQ(clock.Micros(20000) - clickStarts, 3000u);
  EXPECT_EQ(clock.Micros(20000), 12000u);
  clock.SleepStarts(21000, 0);
  clock.SleepEnds(21000);
  EXPECT_EQ(clock.Micros(21000), 13000u);
}

}  // namespace
