// The program's clock: sleeps count what they asked for, waits for keys what they took.
#include "hosts/kit/time/programclock.h"

#include <algorithm>

// Keeps program time as a total that moves when a sleep or wait ends; moments inside one are
// worked out from the host time it started at. Each start and end drops the replay step's time,
// which At puts before all else. SleepEnds and WaitEnds add nothing outside their own state.
void ProgramClock::SleepStarts(uint64_t hostMicros, uint64_t micros) {
  state_ = State::kSleeping;
  hostStart_ = hostMicros;
  sleepMicros_ = micros;
  reached_.reset();
}

void ProgramClock::SleepEnds() {
  if (state_ == State::kSleeping) program_ += sleepMicros_;
  state_ = State::kRunning;
  reached_.reset();
}

void ProgramClock::WaitStarts(uint64_t hostMicros) {
  state_ = State::kWaiting;
  hostStart_ = hostMicros;
  waitKeys_.reset();
  reached_.reset();
}

void ProgramClock::WaitEnds(uint64_t hostMicros) {
  if (state_ == State::kWaiting) {
    program_ = waitKeys_ ? *waitKeys_ : program_ + (hostMicros - std::min(hostMicros, hostStart_));
  }
  state_ = State::kRunning;
  reached_.reset();
}

void ProgramClock::WaitEndsAt(uint64_t micros) {
  program_ = std::max(program_, micros);
  state_ = State::kRunning;
  reached_.reset();
}

uint64_t ProgramClock::At(uint64_t hostMicros) const {
  if (reached_) return *reached_;
  // The inner min keeps the unsigned difference from wrapping when the host time lies before the
  // start; that counts as 1 us.
  const uint64_t since = std::max<uint64_t>(hostMicros - std::min(hostMicros, hostStart_), 1);
  switch (state_) {
    case State::kSleeping:
      return program_ + std::min(since, sleepMicros_);
    case State::kWaiting:
      return waitKeys_ ? *waitKeys_ : program_ + since;
    case State::kRunning:
      break;
  }
  return program_;
}

uint64_t ProgramClock::KeyAt(uint64_t hostMicros) {
  const uint64_t at = At(hostMicros);
  if (state_ == State::kWaiting && !waitKeys_) waitKeys_ = at;
  return at;
}

uint64_t ProgramClock::HostTimeOf(uint64_t micros) const {
  if (paced_) return paceStart_ + micros;
  // With program_ 1000 and hostStart_ 5000, 1200 falls at 5200, and 900, already past, at 5000.
  return hostStart_ + (micros - std::min(micros, program_));
}

uint64_t ProgramClock::DueAt(uint64_t hostMicros) const {
  if (!paced_) return hostMicros;
  return std::min(hostMicros, HostTimeOf(At(hostMicros)));
}
