// Tests of the host kit's outputs: the speaker's square wave (where tones start and
// stop, their length and period, the smoothing of every jump, what the smoothing does to
// aliasing, the beep's priority), the frame scaler (placement, changed boxes, scaling) and
// the check of standard output at the end of a run.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <string>
#include <vector>

#include "hosts/kit/framescaler.h"
#include "hosts/kit/speakerwave.h"
#include "hosts/kit/standardoutput.h"
#include "tests/testkit/widepaths.h"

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

// ---- The window's picture -------------------------------------------------------------

TEST(FrameScaler, PlacesTheLargestWholeScaleInTheMiddle) {
  struct Case {
    int outWidth, outHeight;
    FramePlacement want;
  } cases[] = {
      {640, 480, {1, 0, 0}},     {1280, 960, {2, 0, 0}},      {1400, 1000, {2, 60, 20}},
      {700, 500, {1, 30, 10}},   {1919, 1440, {2, 319, 240}}, {3840, 2160, {4, 640, 120}},
      {600, 400, {1, -20, -40}},  // too small: scale 1, overhanging evenly
  };
  for (const Case& c : cases) {
    const FramePlacement got = PlaceFrame(c.outWidth, c.outHeight, 640, 480);
    EXPECT_EQ(got.scale, c.want.scale) << c.outWidth << "x" << c.outHeight;
    EXPECT_EQ(got.x, c.want.x) << c.outWidth << "x" << c.outHeight;
    EXPECT_EQ(got.y, c.want.y) << c.outWidth << "x" << c.outHeight;
  }
}

TEST(FrameScaler, ReportsTheBoxThatChangedAndNothingWhenNothingDid) {
  std::vector<uint8_t> video(640 * 480, 3), shown;
  const ScreenView surface{video.data(), 640, 480, 640};
  const auto box = [&](bool everything) {
    const FrameBox b = TakeChanges(surface, shown, everything);
    EXPECT_EQ(shown, video);
    return std::vector<int>{b.x, b.y, b.width, b.height};
  };
  EXPECT_EQ(box(true), (std::vector<int>{0, 0, 640, 480}));
  EXPECT_EQ(box(false), (std::vector<int>{0, 0, 0, 0}));
  EXPECT_EQ(box(true), (std::vector<int>{0, 0, 640, 480}));
  video[95 * 640 + 30] = 15;  // one pixel of the cursor
  EXPECT_EQ(box(false), (std::vector<int>{30, 95, 1, 1}));
  video[20 * 640 + 639] = 1;
  video[5 * 640 + 10] = 1;
  video[479 * 640 + 0] = 1;
  EXPECT_EQ(box(false), (std::vector<int>{0, 5, 640, 475}));
  EXPECT_EQ(box(false), (std::vector<int>{0, 0, 0, 0}));
}

// A 4 x 3 screen whose pixels are all different colours, scaled into an output whose rows are
// longer than its width, with guard pixels all around that must stay untouched.
struct ScaledOutput {
  static constexpr uint32_t kUntouched = 0xDEADBEEF;
  static constexpr int kGuard = 64;
  int width, height, pitch;
  std::vector<uint32_t> pixels;
  ScaledOutput(int w, int h, int p)
      : width(w),
        height(h),
        pitch(p),
        pixels(static_cast<size_t>(p) * h + 2 * kGuard, kUntouched) {}
  uint32_t* out() { return pixels.data() + kGuard; }
  uint32_t at(int x, int y) const { return pixels[kGuard + static_cast<size_t>(y) * pitch + x]; }
  bool GuardsIntact() const {
    for (int i = 0; i < kGuard; ++i) {
      if (pixels[i] != kUntouched || pixels[pixels.size() - 1 - i] != kUntouched) return false;
    }
    for (int y = 0; y < height; ++y) {
      for (int x = width; x < pitch; ++x) {
        if (at(x, y) != kUntouched) return false;
      }
    }
    return true;
  }
};

TEST(FrameScaler, ScalesTheBoxIntoItsPlaceAndNothingElse) {
  const std::vector<uint8_t> shown = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
  std::array<uint32_t, 16> colours;
  for (uint32_t i = 0; i < 16; ++i) colours[i] = 0xFF000000u + i;
  struct Case {
    const char* what;
    FrameBox box;
    FramePlacement place;
    int outWidth, outHeight;
  } cases[] = {
      {"whole screen at 3, offset", {0, 0, 4, 3}, {3, 2, 1}, 16, 11},
      {"one pixel of it", {2, 1, 1, 1}, {3, 2, 1}, 16, 11},
      {"overhanging a small output", {0, 0, 4, 3}, {2, -3, -2}, 5, 3},
  };
  for (const Case& c : cases) {
    ScaledOutput output(c.outWidth, c.outHeight, c.outWidth + 3);
    ScaleFrame({shown.data(), 4, 3, 4}, c.box, c.place, colours, output.out(), c.outWidth,
               c.outHeight, output.pitch);
    EXPECT_TRUE(output.GuardsIntact()) << c.what;
    for (int y = 0; y < c.outHeight; ++y) {
      for (int x = 0; x < c.outWidth; ++x) {
        const int sx = (x - c.place.x) / c.place.scale, sy = (y - c.place.y) / c.place.scale;
        const bool inBox = x >= c.place.x && y >= c.place.y && sx >= c.box.x &&
                           sx < c.box.x + c.box.width && sy >= c.box.y &&
                           sy < c.box.y + c.box.height;
        // A screen pixel is drawn only when its whole block fits in the output.
        const bool fits = c.place.x + sx * c.place.scale >= 0 &&
                          c.place.x + (sx + 1) * c.place.scale <= c.outWidth &&
                          c.place.y + sy * c.place.scale >= 0 &&
                          c.place.y + (sy + 1) * c.place.scale <= c.outHeight;
        const uint32_t want =
            inBox && fits ? colours[shown[sy * 4 + sx]] : ScaledOutput::kUntouched;
        EXPECT_EQ(output.at(x, y), want) << c.what << " at " << x << "," << y;
      }
    }
  }
}

// Every kind of path the processor has, then the plain paths alone.
using FrameScalerPaths = WidePaths;

TEST_P(FrameScalerPaths, WideRowsAtEveryScaleGiveEachPixelItsColour) {
  // 37 x 2 pixels in colours 0 to 15 and numbers above 15, which show as their low four bits;
  // boxes starting on and off every alignment, wider than one round of eight and narrower.
  constexpr int kWidth = 37, kHeight = 2;
  std::vector<uint8_t> shown(kWidth * kHeight);
  for (size_t i = 0; i < shown.size(); ++i)
    shown[i] = static_cast<uint8_t>(i * 7 % 19 + i / 19 * 16);
  std::array<uint32_t, 16> colours;
  for (uint32_t i = 0; i < 16; ++i) colours[i] = 0xFF000000u + i * 0x010101u;
  const FrameBox kBoxes[] = {
      {0, 0, 37, 2}, {1, 0, 36, 2}, {3, 1, 17, 1}, {8, 0, 8, 2}, {30, 0, 7, 2}};
  // Scales 1 to 4 have paths of their own, up to 8 the wide paths take them, and above that
  // only the plain path.
  for (const int scale : {1, 2, 3, 4, 5, 8, 9}) {
    for (const FrameBox& box : kBoxes) {
      const int outWidth = kWidth * scale + 5, outHeight = kHeight * scale + 1;
      ScaledOutput output(outWidth, outHeight, outWidth + 3);
      const FramePlacement place{scale, 2, 1};
      ScaleFrame({shown.data(), kWidth, kHeight, kWidth}, box, place, colours, output.out(),
                 outWidth, outHeight, output.pitch);
      EXPECT_TRUE(output.GuardsIntact()) << "scale " << scale << " box x " << box.x;
      for (int y = 0; y < outHeight; ++y) {
        for (int x = 0; x < outWidth; ++x) {
          const int sx = (x - place.x) / scale, sy = (y - place.y) / scale;
          const bool inBox = x >= place.x && y >= place.y && sx >= box.x &&
                             sx < box.x + box.width && sy >= box.y && sy < box.y + box.height;
          const uint32_t want =
              inBox ? colours[shown[sy * kWidth + sx] & 15] : ScaledOutput::kUntouched;
          ASSERT_EQ(output.at(x, y), want)
              << "scale " << scale << " box x " << box.x << " at " << x << "," << y;
        }
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Paths, FrameScalerPaths, testing::ValuesIn(KindsOfPath()), KindName);

// ---- Standard output -------------------------------------------------------------------

// What StandardOutputFault says in a child whose standard output is Device, after Before has
// written to it; "fine" when it finds nothing.
std::string FaultWith(const char* device, void (*before)()) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return "no pipe";
  std::fflush(stdout);
  const pid_t child = fork();
  if (child == 0) {
    close(pipeEnds[0]);
    const int out = open(device, O_WRONLY);
    if (out < 0 || dup2(out, STDOUT_FILENO) < 0) _exit(1);
    before();
    const std::string said = StandardOutputFault().value_or("fine");
    _exit(write(pipeEnds[1], said.data(), said.size()) == static_cast<ssize_t>(said.size()) ? 0
                                                                                            : 1);
  }
  close(pipeEnds[1]);
  std::string said;
  char buffer[256];
  for (ssize_t got; (got = read(pipeEnds[0], buffer, sizeof buffer)) > 0;) said.append(buffer, got);
  close(pipeEnds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? said : "the child failed";
}

// A failed write is named with its own reason, also when errno has changed since a failure
// that came before it; output that reached its device is fine.
TEST(StandardOutput, NamesTheFailedWritesOwnReason) {
  struct Case {
    const char* name;
    const char* device;
    void (*before)();
    std::string want;
  };
  const std::string full = "cannot write standard output: No space left on device";
  const Case cases[] = {
      {"written", "/dev/null", [] { std::fputs("text\n", stdout); }, "fine"},
      {"failing now", "/dev/full", [] { std::fputs("text\n", stdout); }, full},
      {"failed before, failing again", "/dev/full",
       [] {
         std::fputs("text\n", stdout);
         std::fflush(stdout);
         std::fputs("more\n", stdout);
         errno = EINVAL;
       },
       full},
      {"failed before, nothing left", "/dev/full",
       [] {
         std::fputs("text\n", stdout);
         std::fflush(stdout);
       },
       full},
      {"failed before, errno gone", "/dev/full",
       [] {
         std::fputs("text\n", stdout);
         std::fflush(stdout);
         errno = 0;
       },
       "cannot write standard output: Input/output error"},
  };
  for (const Case& c : cases) EXPECT_EQ(FaultWith(c.device, c.before), c.want) << c.name;
}

}  // namespace
