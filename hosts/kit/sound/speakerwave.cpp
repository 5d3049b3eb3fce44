// The speaker's square wave. Every jump of the wave (an edge within a period, the start or the
// end of a tone) is smoothed with a polynomial band-limited step over the two samples around
// it: the sample after the jump loses D(1-d)^2/2 and the sample before gains Dd^2/2, where D is
// the jump and d how far before the later sample it falls. That is why the output runs one
// sample behind the wave.
#include "hosts/kit/sound/speakerwave.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

SpeakerWave::SpeakerWave(int sampleRate, int16_t amplitude)
    : rate_(sampleRate), amplitude_(amplitude) {}

void SpeakerWave::Schedule(double at, unsigned hz, Voice voice) {
  // A tone at or above half the sample rate cannot be played; it is silence.
  if (2.0 * hz >= rate_) hz = 0;
  auto place = changes_.end();
  while (place != changes_.begin() && std::prev(place)->at > at) --place;
  changes_.insert(place, Change{at, hz, voice});
}

void SpeakerWave::Render(int16_t* out, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const double now = static_cast<double>(next_);
    current_ = 0;
    Advance(now - 1, now);
    const double sample = std::clamp(held_ * amplitude_, -32768.0, 32767.0);
    out[i] = static_cast<int16_t>(std::lround(sample));
    held_ = level_ + current_;
    ++next_;
  }
}

void SpeakerWave::Advance(double from, double to) {
  constexpr double kNever = std::numeric_limits<double>::infinity();
  double t = from;
  for (;;) {
    const unsigned hz = Playing();
    const bool sounding = level_ != 0 && hz != 0;
    const double change = changes_.empty() ? kNever : std::max(changes_.front().at, t);
    const double edge = sounding ? t + ((phase_ < 0.5 ? 0.5 : 1.0) - phase_) * rate_ / hz : kNever;
    const double step = std::min(change, edge);
    if (step > to) {
      if (sounding) phase_ += (to - t) * hz / rate_;
      return;
    }
    if (sounding) phase_ += (step - t) * hz / rate_;
    t = step;
    if (edge <= change) {
      // The high half of the period ends at 0.5, the low half at 1.
      if (phase_ < 0.75) {
        phase_ = 0.5;
        Jump(-1, to - t);
      } else {
        phase_ = 0;
        Jump(+1, to - t);
      }
      continue;
    }
    const Change next = changes_.front();
    changes_.pop_front();
    const unsigned before = Playing();
    (next.voice == Voice::kBeep ? beepHz_ : programHz_) = next.hz;
    const unsigned after = Playing();
    if (before == 0 && after != 0) {
      // A tone starts with the high half of its period.
      phase_ = 0;
      Jump(+1, to - t);
    } else if (after == 0 && level_ != 0) {
      Jump(0, to - t);
    }
    // A change from one tone to another keeps the wave where it is in its period.
  }
}

void SpeakerWave::Jump(int newLevel, double d) {
  const double jump = newLevel - level_;
  current_ -= jump * (1 - d) * (1 - d) / 2;
  held_ += jump * d * d / 2;
  level_ = newLevel;
}
