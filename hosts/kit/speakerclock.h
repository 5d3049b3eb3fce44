// The speaker's timing: tone changes the program makes, stamped with the host's clock and the
// program's own, placed at sample positions of an audio stream as its blocks are rendered.
//
// The block being rendered starts "now": a change made at host time t sounds at the block's
// first sample plus (t - now) plus a fixed lead, so a change made between two blocks lands in
// the next block or later even when blocks come unevenly. A change soon after the one before
// keeps its distance from that one on the program's clock instead, so neither a late wake-up of
// the program nor the device's disagreement with the wall clock can stretch a tone. A change
// that would come too late that way sounds at once; one that would come later than a fresh one,
// as a fresh one.
#pragma once

#include <cstdint>

#include "hosts/kit/speakerwave.h"

class SpeakerClock {
 public:
  // One tone change as the program's thread made it.
  struct Change {
    uint64_t micros;         // when it was made, on the host clock
    uint64_t programMicros;  // when it was made, on the program's clock
    unsigned hz;             // the new tone, 0 for silence
    SpeakerWave::Voice voice;
  };

  // A stream of SampleRate samples a second whose changes sound LeadSamples after they are made.
  SpeakerClock(int sampleRate, double leadSamples)
      : samplesPerMicro_(sampleRate / 1e6), leadSamples_(leadSamples) {}

  // Schedules Change on Wave, whose next sample to render starts at host time Now.
  void Place(const Change& change, uint64_t now, SpeakerWave& wave);

  // How long after the change before a change keeps its distance from that one.
  static constexpr uint64_t kChainMicros = 100000;
  // How long the BIOS beep sounds.
  static constexpr uint64_t kBeepMicros = 125000;

 private:
  double samplesPerMicro_;
  double leadSamples_;
  bool chained_ = false;
  uint64_t lastProgramMicros_ = 0;  // the program's time of the last change
  double lastAt_ = 0;               // the sample position of the last change
};
