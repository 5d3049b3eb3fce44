// Tone changes to sample positions.
#include "hosts/kit/sound/speakerclock.h"

#include <algorithm>

namespace {

// Later - Earlier as a signed number of microseconds.
double Since(uint64_t later, uint64_t earlier) {
  return static_cast<double>(static_cast<int64_t>(later - earlier));
}

}  // namespace

double SpeakerClock::Place(const Change& change, uint64_t now, SpeakerWave& wave) {
  const double first = static_cast<double>(wave.Position());
  const bool chained = placed_ && change.programMicros - lastProgramMicros_ < kChainMicros &&
                       change.programMicros - anchorProgramMicros_ < kChainSpanMicros;
  // Where it sounds apart from the change before by their distance on the program's clock.
  const double kept = lastAt_ + Since(change.programMicros, lastProgramMicros_) * samplesPerMicro_;
  double at;
  if (chained) {
    at = kept;
  } else {
    at = first + Since(change.micros, now) * samplesPerMicro_ + leadSamples_;
    // A late change (its place has been played already: made before the stream started, or
    // while the audio thread stalled) keeps its distance from the one before when that is
    // still to come, rather than falling onto the next sample with the rest of the backlog.
    if (placed_ && at < first && kept > first &&
        kept - first < static_cast<double>(kChainSpanMicros) * samplesPerMicro_) {
      at = kept;
    }
    anchorProgramMicros_ = change.programMicros;
  }
  if (placed_) at = std::max(at, lastAt_);
  at = std::max(at, first);
  placed_ = true;
  lastProgramMicros_ = change.programMicros;
  lastAt_ = at;
  wave.Schedule(at, change.hz, change.voice);
  if (change.voice == SpeakerWave::Voice::kBeep) {
    wave.Schedule(at + kBeepMicros * samplesPerMicro_, 0, change.voice);
  }
  return at;
}
