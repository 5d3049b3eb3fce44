// Tests of the speaker's square wave: where tones start and stop, their length and period,
// the smoothing of every jump, what the smoothing does to aliasing, and the beep's priority.
#include "platform/host/tone.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <numbers>
#include <vector>

namespace {

constexpr int kRate = 48000;
constexpr int16_t kAmplitude = 8000;

std::vector<int16_t> Render(SpeakerWave& wave, size_t count) {
  std::vector<int16_t> out(count);
  wave.Render(out.data(), count);
  return out;
}

// Samples at least half the amplitude away from silence, in the same direction as Sign.
int CountBeyondHalf(const std::vector<int16_t>& samples, int sign) {
  int count = 0;
  for (int16_t s : samples) count += sign * s > kAmplitude / 2;
  return count;
}

// Power of Samples[First, First + Count) at Hz (Goertzel).
double Power(const std::vector<double>& samples, size_t first, size_t count, double hz) {
  const double k = 2 * std::cos(2 * std::numbers::pi * hz / kRate);
  double s1 = 0, s2 = 0;
  for (size_t i = first; i < first + count; ++i) {
    const double s0 = samples[i] + k * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  return s1 * s1 + s2 * s2 - k * s1 * s2;
}

TEST(SpeakerWave, ClickIsOneSmoothPulseOfItsLength) {
  // The key click: 100 Hz for 3 ms is 144 samples of the high half of one period.
  SpeakerWave wave(kRate, kAmplitude);
  wave.Schedule(1000, 100);
  wave.Schedule(1144, 0);
  const std::vector<int16_t> out = Render(wave, 4000);
  // Its area is that of 144 samples at full amplitude; the two ends are halves.
  double area = 0;
  for (int16_t s : out) area += s;
  EXPECT_DOUBLE_EQ(area / kAmplitude, 144);
  EXPECT_EQ(CountBeyondHalf(out, +1), 143);
  EXPECT_EQ(CountBeyondHalf(out, -1), 0);
  for (size_t i = 0; i < out.size(); ++i) {
    // One sample late: the output runs one sample behind the wave.
    if (i <= 1000 || i > 1146) {
      EXPECT_EQ(out[i], 0) << "at " << i;
    }
    if (i >= 1003 && i <= 1143) {
      EXPECT_EQ(out[i], kAmplitude) << "at " << i;
    }
    EXPECT_LE(std::abs(out[i]), kAmplitude) << "at " << i;
  }
  // Both ends pass through halfway instead of jumping.
  EXPECT_EQ(out[1001], kAmplitude / 2);
  EXPECT_EQ(out[1145], kAmplitude / 2);
  EXPECT_TRUE(wave.Idle());
}

TEST(SpeakerWave, TonesKeepTheirPeriodAndEveryEdgeIsSmoothed) {
  struct Case {
    unsigned hz;
    int halfPeriods;  // whole half periods in one second
  } cases[] = {{100, 200}, {896, 1792}, {1000, 2000}, {4321, 8642}};
  for (const Case& c : cases) {
    SpeakerWave wave(kRate, kAmplitude);
    wave.Schedule(0, c.hz);
    const std::vector<int16_t> out = Render(wave, kRate + 1);
    int signChanges = 0;
    int biggestStep = 0;
    for (size_t i = 2; i < out.size(); ++i) {
      signChanges += (out[i] > 0) != (out[i - 1] > 0);
      biggestStep = std::max(biggestStep, std::abs(out[i] - out[i - 1]));
    }
    EXPECT_NEAR(signChanges, c.halfPeriods - 1, 1) << c.hz << " Hz";
    // An unsmoothed edge jumps the whole swing from one sample to the next; a smoothed one
    // at most three quarters of it (an edge halfway between two samples).
    EXPECT_LE(biggestStep, 2 * kAmplitude * 3 / 4 + 1) << c.hz << " Hz";
  }
}

TEST(SpeakerWave, HarmonicsAboveHalfTheRateDoNotFoldIntoTheBand) {
  // 1900 Hz: its 21st harmonic, 39900 Hz, folds back to 8100 Hz, between the 3rd and the 5th.
  // 0.1 s holds 190 whole periods, so every harmonic and fold falls on its own frequency bin.
  constexpr double kHz = 1900;
  constexpr size_t kCount = kRate / 10;
  SpeakerWave wave(kRate, kAmplitude);
  wave.Schedule(0, static_cast<unsigned>(kHz));
  const std::vector<int16_t> out = Render(wave, kCount + 1);
  std::vector<double> smooth(out.begin() + 1, out.end());
  std::vector<double> naive;
  for (size_t n = 0; n < kCount; ++n) {
    naive.push_back(std::fmod(n * kHz / kRate, 1.0) < 0.5 ? kAmplitude : -kAmplitude);
  }
  const double fold = 48000 - 21 * kHz;
  // The tone itself is as strong either way, the fold at least ten times weaker.
  EXPECT_NEAR(Power(smooth, 0, kCount, kHz) / Power(naive, 0, kCount, kHz), 1.0, 0.05);
  EXPECT_LT(Power(smooth, 0, kCount, fold), Power(naive, 0, kCount, fold) / 10);
}

TEST(SpeakerWave, BeepOutranksTheProgramsToneUntilItEnds) {
  SpeakerWave wave(kRate, kAmplitude);
  wave.Schedule(0, 100);
  wave.Schedule(4800, 1000, SpeakerWave::Voice::kBeep);
  wave.Schedule(9600, 0, SpeakerWave::Voice::kBeep);
  wave.Schedule(12000, 0);
  const std::vector<int16_t> out = Render(wave, 14400);
  const auto changes = [&](size_t from, size_t to) {
    int n = 0;
    for (size_t i = from + 1; i < to; ++i) n += (out[i] > 0) != (out[i - 1] > 0);
    return n;
  };
  EXPECT_NEAR(changes(4810, 9590), 200, 1);  // 0.1 s of 1000 Hz
  EXPECT_NEAR(changes(9610, 11990), 9, 1);   // 100 Hz again: 240 samples a half period
  EXPECT_EQ(changes(12010, 14400), 0);
  EXPECT_EQ(out[14399], 0);
}

TEST(SpeakerWave, LateAndUnplayableChanges) {
  SpeakerWave wave(kRate, kAmplitude);
  Render(wave, 100);
  // A change for a sample already written sounds at the next one.
  wave.Schedule(10, 100);
  EXPECT_EQ(Render(wave, 3)[2], kAmplitude);
  // Half the sample rate and above cannot be played: silence.
  wave.Schedule(0, kRate / 2);
  const std::vector<int16_t> out = Render(wave, 100);
  EXPECT_EQ(out[99], 0);
  EXPECT_TRUE(wave.Idle());
}

}  // namespace
