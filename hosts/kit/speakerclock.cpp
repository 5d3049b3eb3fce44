// Tone changes to sample positions.
#include "hosts/kit/speakerclock.h"

#include <algorithm>

namespace {

// Later - Earlier as a signed number of microseconds.
double Since(uint64_t later, uint64_t earlier) {
  // The unsigned difference wraps when Later is before Earlier, and the signed cast turns it back:
  // 5 - 8 gives -3.
  return static_cast<double>(static_cast<int64_t>(later - earlier));
}

}  // namespace

void SpeakerClock::Place(const Change& change, uint64_t now, SpeakerWave& wave) {
  const double first = static_cast<double>(wave.Position());
  const double fresh = first + Since(change.micros, now) * samplesPerMicro_ + leadSamples_;
  double at = fresh;
  if (chained_ && change.programMicros - lastProgramMicros_ < kChainMicros) {
    at = lastAt_ + Since(change.programMicros, lastProgramMicros_) * samplesPerMicro_;
    if (at > fresh) at = fresh;
  }
  at = std::max(at, first);
  chained_ = true;
  lastProgramMicros_ = change.programMicros;
  // The place after both limits is kept, so the next chained change measures from where this one
  // really sounds, and a delay shifts the rest of the chain without shortening its tones.
  lastAt_ = at;
  wave.Schedule(at, change.hz, change.voice);
  if (change.voice == SpeakerWave::Voice::kBeep) {
    wave.Schedule(at + kBeepMicros * samplesPerMicro_, 0, change.voice);
  }
}
