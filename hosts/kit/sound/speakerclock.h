// The speaker's timing: tone changes the program makes, stamped with the host's clock and the
// program's own, placed at sample positions of an audio stream as its blocks are rendered.
//
// A change after a pause is placed by the host clock: the block being rendered starts "now",
// so a change made at host time t sounds at the block's first sample plus (t - now) plus a
// fixed lead. A change soon after the one before belongs to the same chain and keeps its
// distance from that one on the program's timeline, whatever the audio thread's lateness or the
// program's oversleeping: the key click lasts its 3 ms. Changes never overtake each other (a
// stop never goes before its start), and a change whose place has already been played sounds at
// the next sample, as close to its time as the stream allows; a late change after a pause (made
// before the stream started, or while the audio thread stalled) keeps its distance on the
// program's clock from the change before it, so that the changes of a backlog sound apart as
// they were made instead of together on one sample. A chain longer than kChainSpan is
// placed afresh on the host clock at its next change, so a stream that falls behind the wall
// clock (an audio thread that stalled) cannot make the speaker lag more and more.
#pragma once

#include <cstdint>

#include "hosts/kit/sound/speakerwave.h"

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

  // Schedules Change on Wave, whose next sample to render starts at host time Now; returns the
  // sample position it sounds from.
  double Place(const Change& change, uint64_t now, SpeakerWave& wave);

  // How long after a change, on the program's clock, a change is in the same chain.
  static constexpr uint64_t kChainMicros = 100000;
  // How long a chain runs on the program's timeline before it is placed afresh.
  static constexpr uint64_t kChainSpanMicros = 500000;
  // How long the BIOS beep sounds, and its pitch.
  static constexpr uint64_t kBeepMicros = 125000;
  static constexpr unsigned kBeepHz = 896;

 private:
  double samplesPerMicro_;
  double leadSamples_;
  bool placed_ = false;               // a change has been placed
  uint64_t anchorProgramMicros_ = 0;  // the program's time of the chain's first change
  uint64_t lastProgramMicros_ = 0;    // the program's time of the last change
  double lastAt_ = 0;                 // the sample position of the last change
};
