// Tests of the sound room. The speaker's square wave: where tones start and stop, their length
// and period, the smoothing of every jump, what the smoothing does to aliasing, the beep's
// priority. The speaker's clock against a simulated audio device: the program's thread makes
// tone changes on its timeline, an audio thread takes them over when it renders a block, and
// that thread is late, stalls, or catches up in bursts as it does on a loaded machine. The key
// click must keep its 3 ms, its stop must never be lost, a change handed over too late must end
// as soon as the stream allows, and changes made before the stream started must sound apart.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <numbers>
#include <string>
#include <vector>

#include "hosts/kit/sound/speakerclock.h"
#include "hosts/kit/sound/speakerwave.h"

namespace {

constexpr int kRate = 48000;
constexpr int kBlock = 256;              // samples a callback renders
constexpr double kLead = 2 * kBlock;     // the window's lead
constexpr uint64_t kBlockMicros = 5333;  // one block at 48 kHz, as a device paces it
constexpr int16_t kAmplitude = 8000;
constexpr int kClickSamples = 3 * kRate / 1000;  // the click: 100 Hz for 3 ms

// ---- The wave ----------------------------------------------------------------------------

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

// ---- The clock ---------------------------------------------------------------------------

// How the simulated device paces its callbacks after a stall of the audio thread.
enum class Device {
  kLagging,    // every callback is followed by a block's sleep (SDL's disk driver): the stream
               // falls behind the wall clock for good
  kCatchingUp  // the device's buffer (4 blocks) ran dry: callbacks come at once until it is
               // full again
};

// A stall: the audio thread runs nothing from At for Micros.
struct Stall {
  uint64_t at = 0;
  uint64_t micros = 0;
};

// What one run of the simulated device heard.
struct Heard {
  std::vector<int16_t> samples;
  double startAt = 0;        // where the first change was placed
  double stopAt = 0;         // where the last change was placed
  uint64_t stopTakenAt = 0;  // first sample of the block whose callback took the last change
  bool idle = false;         // nothing left scheduled and the speaker silent
};

// Plays Changes (in the order the program made them) through a speaker clock on a device
// that renders a block every kBlockMicros, stalled once by Stall; renders until Until.
Heard Play(const std::vector<SpeakerClock::Change>& changes, Stall stall, Device device,
           uint64_t until) {
  SpeakerClock clock(kRate, kLead);
  SpeakerWave wave(kRate, kAmplitude);
  Heard heard;
  size_t taken = 0;
  uint64_t now = 1000;  // the first callback
  uint64_t due = now;   // when the device wants its next block if nothing is late
  bool stalled = false;
  while (now < until) {
    if (!stalled && now >= stall.at && stall.micros > 0) {
      now += stall.micros;
      stalled = true;
    }
    // The hand-over: every change made before the callback reads the clock.
    for (; taken < changes.size() && changes[taken].micros <= now; ++taken) {
      const double at = clock.Place(changes[taken], now, wave);
      if (taken == 0) heard.startAt = at;
      if (taken + 1 == changes.size()) {
        heard.stopAt = at;
        heard.stopTakenAt = wave.Position();
      }
    }
    std::vector<int16_t> block(kBlock);
    wave.Render(block.data(), block.size());
    heard.samples.insert(heard.samples.end(), block.begin(), block.end());
    due += kBlockMicros;
    if (device == Device::kLagging) {
      now += kBlockMicros;
    } else {
      due = std::max(due, now - std::min(now, 3 * kBlockMicros));
      now = std::max(now, due);
    }
  }
  heard.idle = taken == changes.size() && wave.Idle();
  return heard;
}

// The key click the entry box plays at host time T: Sound(100), a 3 ms sleep that lasts
// Oversleep longer, NoSound. The program's clock leaves out what earlier sleeps overslept
// (Behind).
std::vector<SpeakerClock::Change> Click(uint64_t t, uint64_t oversleep, uint64_t behind = 0) {
  const auto voice = SpeakerWave::Voice::kProgram;
  return {{t, t - behind, 100, voice}, {t + 3000 + oversleep, t - behind + 3000, 0, voice}};
}

// Loud samples: those more than half the amplitude away from silence.
struct Sound {
  size_t first = 0, last = 0;  // the first and last loud sample
  size_t loud = 0;             // how many there are
  size_t runs = 0;             // separate stretches of sound, 20 ms of quiet apart
};

Sound Measure(const std::vector<int16_t>& samples) {
  Sound sound;
  bool any = false;
  for (size_t i = 0; i < samples.size(); ++i) {
    if (std::abs(samples[i]) <= kAmplitude / 2) continue;
    if (!any || i > sound.last + kRate / 50) ++sound.runs;
    if (!any) sound.first = i;
    any = true;
    sound.last = i;
    ++sound.loud;
  }
  return sound;
}

const char* Name(Device device) {
  return device == Device::kLagging ? "lagging" : "catching up";
}

// One click and then silence: 3 ms long (143 or 144 loud samples between its two half-height
// ends, as its edges fall between samples) when its stop reached the audio thread before the
// stop's place was played; otherwise ending with the first sample of the block that took the
// stop. Never shorter.
void ExpectOneClick(const Heard& heard, const std::string& where) {
  const Sound sound = Measure(heard.samples);
  EXPECT_EQ(sound.runs, 1u) << where;
  EXPECT_GE(sound.loud, size_t{kClickSamples - 1}) << where;
  if (static_cast<double>(heard.stopTakenAt) <= heard.startAt + kClickSamples) {
    EXPECT_EQ(heard.stopAt, heard.startAt + kClickSamples) << where;
    EXPECT_LE(sound.loud, size_t{kClickSamples}) << where;
  } else {
    EXPECT_LE(sound.last, heard.stopTakenAt) << where;
  }
  EXPECT_TRUE(heard.idle) << where;
}

// Whenever and however long the audio thread stalls around a click, the click sounds once, for
// its 3 ms, and then stops.
TEST(SpeakerClock, ClickKeepsItsLengthWhenTheAudioThreadStalls) {
  const uint64_t t = 200'000;
  int exact = 0, cases = 0;
  for (Device device : {Device::kLagging, Device::kCatchingUp}) {
    for (uint64_t micros : {2'000, 6'000, 9'000, 12'000, 20'000, 35'000, 80'000, 2'000'000}) {
      for (int64_t offset = -30'000; offset <= 10'000; offset += 500) {
        for (uint64_t oversleep : {0, 1'500}) {
          const Stall stall{static_cast<uint64_t>(static_cast<int64_t>(t) + offset), micros};
          const Heard heard = Play(Click(t, oversleep, 7'000), stall, device,
                                   std::max(t, stall.at) + micros + 200'000);
          ExpectOneClick(heard, std::string(Name(device)) + ", stall of " + std::to_string(micros) +
                                    " us at click " + std::to_string(offset) + " us, oversleep " +
                                    std::to_string(oversleep) + " us");
          exact += heard.stopAt == heard.startAt + kClickSamples;
          ++cases;
        }
      }
    }
  }
  // A stalled device that catches up renders ahead of the program for a while; every lagging
  // one, and most others, play the click exactly.
  EXPECT_GE(exact, cases * 3 / 4);
}

// A program that wakes so late that its stop reaches the audio thread after the stop's place
// has been played: the tone ends with the block that took the stop.
TEST(SpeakerClock, AStopHandedOverTooLateEndsAtTheNextBlock) {
  for (Device device : {Device::kLagging, Device::kCatchingUp}) {
    for (uint64_t oversleep : {8'000, 15'000, 40'000, 300'000}) {
      ExpectOneClick(
          Play(Click(200'000, oversleep), {}, device, 1'000'000),
          std::string(Name(device)) + ", oversleep of " + std::to_string(oversleep) + " us");
    }
  }
}

// A change after a pause is placed by the host clock: the lead after the block the callback
// renders, plus how long before the callback it was made.
TEST(SpeakerClock, AChangeAfterAPauseSoundsTheLeadAfterItWasMade) {
  SpeakerClock clock(kRate, kLead);
  SpeakerWave wave(kRate, kAmplitude);
  std::vector<int16_t> block(kBlock);
  wave.Render(block.data(), block.size());
  // Made 1 ms (48 samples) before the callback that renders from sample 256.
  clock.Place({10'000, 10'000, 100, SpeakerWave::Voice::kProgram}, 11'000, wave);
  clock.Place({13'000, 13'000, 0, SpeakerWave::Voice::kProgram}, 11'000, wave);
  std::vector<int16_t> out(4 * kBlock);
  wave.Render(out.data(), out.size());
  const Sound sound = Measure(out);
  EXPECT_EQ(kBlock + sound.first, size_t{kBlock + 512 - 48 + 2});
  EXPECT_EQ(sound.loud, size_t{kClickSamples - 1});
  EXPECT_TRUE(wave.Idle());
}

// Changes made before the stream started (the window opens its audio device after the first
// frame, and a replay's keys may meet a full buffer before that) are all late when the first
// block is rendered, yet each keeps its distance on the program's clock from the one before: the
// beeps 150 ms apart and the click between them sound as they were made, none lost or merged.
TEST(SpeakerClock, TheChangesOfABacklogSoundApartAsTheyWereMade) {
  const auto beep = SpeakerWave::Voice::kBeep, program = SpeakerWave::Voice::kProgram;
  const std::vector<SpeakerClock::Change> backlog = {
      {0, 0, SpeakerClock::kBeepHz, beep},
      {150'000, 150'000, SpeakerClock::kBeepHz, beep},
      {200'000, 200'000, 100, program},
      {203'000, 203'000, 0, program},
      {300'000, 300'000, SpeakerClock::kBeepHz, beep}};
  for (const uint64_t opened : {310'000, 420'000, 900'000}) {
    SpeakerClock clock(kRate, kLead);
    SpeakerWave wave(kRate, kAmplitude);
    std::vector<double> at;
    for (const SpeakerClock::Change& change : backlog)
      at.push_back(clock.Place(change, opened, wave));
    for (size_t i = 0; i < backlog.size(); ++i) {
      EXPECT_EQ(at[i] - at[0], static_cast<double>(backlog[i].programMicros) * kRate / 1e6)
          << "change " << i << ", the device opened at " << opened << " us";
    }
    // Three stretches of sound: the first beep; the second with the click inside it; the third.
    const Sound sound = Measure(Render(wave, kRate));
    EXPECT_EQ(sound.runs, 3u) << "the device opened at " << opened << " us";
    EXPECT_TRUE(wave.Idle());
  }
}

// A long run of changes close together (a melody) keeps its notes' lengths on the program's
// timeline; on a stream that falls behind the wall clock it is brought back to the host's clock
// now and then, so the speaker's lag stays bounded instead of growing with the melody.
TEST(SpeakerClock, AMelodyKeepsItsNotesAndItsLagStaysBounded) {
  SpeakerClock clock(kRate, kLead);
  SpeakerWave wave(kRate, kAmplitude);
  std::vector<int16_t> block(kBlock);
  constexpr uint64_t kNote = 50'000;  // 2400 samples
  uint64_t made = 0;
  double last = -1, worstLag = 0;
  int exact = 0, notes = 0;
  // The stream plays 90% of real time: a callback every 5.9 ms for 12 s.
  for (uint64_t now = 0; now < 12'000'000; now += kBlockMicros * 10 / 9) {
    for (; made * kNote <= now; ++made) {
      const uint64_t t = made * kNote;
      const double fresh =
          static_cast<double>(wave.Position()) + static_cast<double>(t - now) * kRate / 1e6 + kLead;
      const double at =
          clock.Place({t, t, made % 2 ? 440u : 660u, SpeakerWave::Voice::kProgram}, now, wave);
      ASSERT_GE(at, last);
      worstLag = std::max(worstLag, at - fresh);
      exact += last >= 0 && at - last == 2400;
      ++notes;
      last = at;
    }
    wave.Render(block.data(), block.size());
  }
  EXPECT_GE(exact, notes * 85 / 100) << "of " << notes;
  EXPECT_LT(worstLag, kRate / 10) << "samples";
}

}  // namespace
