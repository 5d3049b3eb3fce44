// The program's timeline: sleeps count what they asked for, waits what they took.
#include "hosts/kit/time/programclock.h"

#include <algorithm>

void ProgramTimeline::SleepStarts(uint64_t hostMicros, uint64_t micros) {
  state_ = State::kSleeping;
  hostStart_ = hostMicros;
  sleepMicros_ = micros;
}

void ProgramTimeline::SleepEnds() {
  if (state_ == State::kSleeping) program_ += sleepMicros_;
  state_ = State::kRunning;
}

void ProgramTimeline::WaitStarts(uint64_t hostMicros) {
  state_ = State::kWaiting;
  hostStart_ = hostMicros;
  waitKeys_.reset();
}

void ProgramTimeline::WaitEnds(uint64_t hostMicros) {
  if (state_ == State::kWaiting) {
    program_ = waitKeys_ ? *waitKeys_ : program_ + (hostMicros - std::min(hostMicros, hostStart_));
  }
  state_ = State::kRunning;
}

void ProgramTimeline::WaitEndsAt(uint64_t micros) {
  program_ = std::max(program_, micros);
  state_ = State::kRunning;
}

uint64_t ProgramTimeline::KeyAt(uint64_t hostMicros) {
  const uint64_t since = hostMicros - std::min(hostMicros, hostStart_);
  switch (state_) {
    case State::kSleeping:
      return program_ + std::min(std::max<uint64_t>(since, 1), sleepMicros_);
    case State::kWaiting:
      if (!waitKeys_) waitKeys_ = program_ + std::max<uint64_t>(since, 1);
      return *waitKeys_;
    case State::kRunning:
      break;
  }
  return program_;
}
