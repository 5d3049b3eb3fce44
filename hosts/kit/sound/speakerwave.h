// The PC speaker as sound samples: a square wave whose tone changes are scheduled at sample
// positions, rendered block by block with band-limited edges (each jump of the wave is smoothed
// by a two-sample polynomial step, so high harmonics do not fold back as a buzz).
//
// Two voices share the speaker: the program's own tone and the BIOS's beep. While a beep
// sounds it is what the speaker plays; the program's tone comes back when it ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>

// How loud the hosts play the speaker: about a quarter of full scale.
constexpr int16_t kSpeakerAmplitude = 8000;

class SpeakerWave {
 public:
  // Which voice a change is for.
  enum class Voice { kProgram, kBeep };

  // A speaker at SampleRate samples a second whose wave swings between +Amplitude and
  // -Amplitude.
  SpeakerWave(int sampleRate, int16_t amplitude);

  // From sample position At on, Voice plays Hz (0: silent). Changes are kept in order of At;
  // a change at or before the next sample to render takes effect at that sample.
  void Schedule(double at, unsigned hz, Voice voice = Voice::kProgram);
  // Writes the next Count samples (one sample later than the wave, which the smoothing needs).
  void Render(int16_t* out, size_t count);
  // Position of the next sample Render writes.
  uint64_t Position() const { return next_; }
  // True when no change is waiting and the speaker is silent.
  bool Idle() const { return changes_.empty() && level_ == 0 && held_ == 0; }

 private:
  struct Change {
    double at;
    unsigned hz;
    Voice voice;
  };

  // Moves the wave from time From to time To (at most one sample on), jumping at every edge
  // and change in between; returns the level at To.
  void Advance(double from, double to);
  // Records a jump of the wave to NewLevel at distance D (0 <= D < 1) before the current sample.
  void Jump(int newLevel, double d);
  // The frequency the speaker plays now.
  unsigned Playing() const { return beepHz_ ? beepHz_ : programHz_; }

  double rate_;
  double amplitude_;
  std::deque<Change> changes_;
  unsigned programHz_ = 0;
  unsigned beepHz_ = 0;
  int level_ = 0;       // the wave now: +1, -1, or 0 when silent
  double phase_ = 0;    // position in the period, 0 <= phase < 1; high half first
  double current_ = 0;  // smoothing added to the sample being computed
  double held_ = 0;     // the sample before, waiting for its smoothing
  uint64_t next_ = 0;   // position of the next sample written
};
