// Tests of the runner's movie: GIF files read back by giflib's own decoder, their frames
// composed as a viewer composes them (each frame's rectangle over the one before), the delays
// of each frame, the loop, and every frame against the runner's snap at a time it is shown.
#include "hosts/headless/movie.h"

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "demo/demo.h"
#include "hosts/kit/script/script.h"
#include "hosts/kit/script/scriptedhost.h"
#include "tests/testkit/files.h"
#include "tests/testkit/playkit.h"
#include "tests/testkit/process.h"
#include "tests/testkit/screens.h"

namespace {

// One frame as a viewer shows it.
struct ShownFrame {
  PalettePng screen;      // the whole picture once the frame is drawn
  int left = 0, top = 0;  // the frame's own rectangle
  int width = 0, height = 0;
  int delay = 0;  // hundredths of a second
};

// A decoded movie.
struct Movie {
  std::vector<ShownFrame> frames;
  bool loops = false;  // a NETSCAPE2.0 block asking for endless repetition
  std::string error;   // why it could not be read; empty when it could
};

int ReadMemory(GifFileType* gif, GifByteType* into, int length) {
  auto* rest = static_cast<std::vector<uint8_t>*>(gif->UserData);
  const int n = std::min<int>(length, static_cast<int>(rest->size()));
  std::copy_n(rest->begin(), n, into);
  rest->erase(rest->begin(), rest->begin() + n);
  return n;
}

Movie Decode(std::vector<uint8_t> bytes) {
  Movie movie;
  int error = 0;
  GifFileType* gif = DGifOpen(&bytes, ReadMemory, &error);
  if (!gif) return {{}, false, "DGifOpen failed"};
  if (DGifSlurp(gif) != GIF_OK) {
    DGifCloseFile(gif, &error);
    return {{}, false, "DGifSlurp failed"};
  }
  PalettePng canvas;
  canvas.width = gif->SWidth;
  canvas.height = gif->SHeight;
  canvas.pixels.assign(static_cast<size_t>(canvas.width) * canvas.height, 0);
  if (gif->SColorMap) {
    for (int i = 0; i < gif->SColorMap->ColorCount; ++i) {
      const GifColorType c = gif->SColorMap->Colors[i];
      canvas.palette.push_back({c.Red, c.Green, c.Blue});
    }
  }
  for (int i = 0; i < gif->ImageCount; ++i) {
    const SavedImage& image = gif->SavedImages[i];
    for (int e = 0; e + 1 < image.ExtensionBlockCount; ++e) {
      const ExtensionBlock& block = image.ExtensionBlocks[e];
      const ExtensionBlock& next = image.ExtensionBlocks[e + 1];
      if (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11 &&
          std::string(reinterpret_cast<char*>(block.Bytes), 11) == "NETSCAPE2.0" &&
          next.ByteCount == 3 && next.Bytes[0] == 1 && next.Bytes[1] == 0 && next.Bytes[2] == 0) {
        movie.loops = true;
      }
    }
    GraphicsControlBlock control{};
    DGifSavedExtensionToGCB(gif, i, &control);
    const GifImageDesc& d = image.ImageDesc;
    for (int y = 0; y < d.Height; ++y) {
      for (int x = 0; x < d.Width; ++x) {
        canvas.pixels[static_cast<size_t>(d.Top + y) * canvas.width + d.Left + x] =
            image.RasterBits[static_cast<size_t>(y) * d.Width + x];
      }
    }
    movie.frames.push_back({canvas, d.Left, d.Top, d.Width, d.Height, control.DelayTime});
  }
  DGifCloseFile(gif, &error);
  return movie;
}

// A small picture in the standard palette, all pixels Colour but one, at X.
PalettePng Picture(uint8_t colour, int x = -1, uint8_t other = 15) {
  PalettePng picture;
  picture.width = 8;
  picture.height = 4;
  picture.pixels.assign(32, colour);
  if (x >= 0) picture.pixels[8 + x] = other;
  picture.palette = StandardPalette();
  return picture;
}

// Delays are rounded so that they add up to the run's length; a change followed by another
// within 20 ms is shown with it; frames after the first hold only the changed rectangle.
TEST(Movie, DelaysAddUpAndShortChangesShowWithTheNext) {
  MovieMaker maker;
  maker.Screen(0, Picture(1));
  maker.Screen(103'000, Picture(1, 2));
  maker.Screen(150'000, Picture(1, 2));  // unchanged: no frame
  maker.Screen(203'000, Picture(1, 5));
  maker.Screen(208'000, Picture(1, 6));  // 5 ms later: shown from 203 ms instead
  maker.Screen(333'000, Picture(4));
  const Movie movie = Decode(maker.Finish(1'000'000));
  ASSERT_EQ(movie.error, "");
  EXPECT_TRUE(movie.loops);
  ASSERT_EQ(movie.frames.size(), 4u);
  const int delays[] = {10, 10, 13, 67};
  const PalettePng screens[] = {Picture(1), Picture(1, 2), Picture(1, 6), Picture(4)};
  int total = 0;
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(movie.frames[i].delay, delays[i]) << i;
    EXPECT_EQ(movie.frames[i].screen.pixels, screens[i].pixels) << i;
    total += movie.frames[i].delay;
  }
  EXPECT_EQ(total, 100);
  const auto box = [&](size_t i) {
    const ShownFrame& f = movie.frames[i];
    return std::vector<int>{f.left, f.top, f.width, f.height};
  };
  EXPECT_EQ(box(0), (std::vector<int>{0, 0, 8, 4}));
  EXPECT_EQ(box(1), (std::vector<int>{2, 1, 1, 1}));
  EXPECT_EQ(box(2), (std::vector<int>{2, 1, 5, 1}));
  EXPECT_EQ(box(3), (std::vector<int>{0, 0, 8, 4}));
  EXPECT_EQ(movie.frames[0].screen.palette.size(), 16u);
}

// Steps with a snap at each of Times (virtual microseconds, ascending, each before the
// script's end) in place of the script's own, splitting the waits they fall in.
std::vector<ScriptStep> WithSnapsAt(const std::vector<ScriptStep>& steps,
                                    const std::vector<uint64_t>& times) {
  std::vector<ScriptStep> out;
  uint64_t now = 0;
  size_t next = 0;
  for (const ScriptStep& step : steps) {
    if (step.kind == ScriptStep::Kind::kSnap) continue;
    if (step.kind != ScriptStep::Kind::kWait || step.micros == 0) {
      out.push_back(step);
      continue;
    }
    const uint64_t end = now + step.micros;
    for (; next < times.size() && times[next] < end; ++next) {
      if (times[next] > now) {
        ScriptStep wait = step;
        wait.micros = times[next] - now;
        out.push_back(wait);
        now = times[next];
      }
      ScriptStep snap;
      snap.kind = ScriptStep::Kind::kSnap;
      out.push_back(snap);
    }
    ScriptStep wait = step;
    wait.micros = end - now;
    out.push_back(wait);
    now = end;
  }
  return out;
}

// Runs entrybox-play --movie on Script in a folder of its own; the movie's bytes.
std::vector<uint8_t> MovieOf(const std::string& script) {
  ScratchDir dir("movie");
  WriteText(dir.Path() / "s.play", script);
  const Ran ran = RunIn(dir.Path(), ENTRYBOX_BUILD_DIR "/entrybox-play",
                        {"--dir", ENTRYBOX_BUILD_DIR, "--movie", "m.gif", "s.play"});
  EXPECT_EQ(ran.status, 0) << ran.out << ran.err;
  return ReadBytes(dir.Path() / "m.gif");
}

// Each frame of the movie of Script is the runner's snap at the middle of the time it is
// shown; the delays add up to Total hundredths.
void ExpectFramesAreSnaps(const std::string& name, const std::string& script, const Movie& movie,
                          int total) {
  std::vector<uint64_t> middles;
  int64_t start = 0;
  for (const ShownFrame& frame : movie.frames) {
    middles.push_back(static_cast<uint64_t>(start * 10'000 + frame.delay * 5'000));
    start += frame.delay;
  }
  EXPECT_EQ(start, total) << name;
  const ScriptedRun run = PlaySnaps(WithSnapsAt(Steps(script), middles), EntryBoxDemo);
  ASSERT_EQ(run.snaps.size(), movie.frames.size()) << name;
  for (size_t i = 0; i < movie.frames.size(); ++i) {
    EXPECT_TRUE(
        SameScreen(name + "_frame" + std::to_string(i), movie.frames[i].screen, run.snaps[i]))
        << "frame " << i << " at " << middles[i] / 1000 << " ms";
  }
}

// The box blinks every 100 ms; Enter, seen at the poll at 600 ms, brings the result screen,
// which stays until Escape ends graphics at 850 ms: seven frames, the blinks holding only the
// cursor's line.
TEST(Movie, TheBlinkingBoxFrameByFrame) {
  const std::string script = "wait 450\nkey Enter\nwait 400\nkey Esc\nwait 1\n";
  const Movie movie = Decode(MovieOf(script));
  ASSERT_EQ(movie.error, "");
  EXPECT_TRUE(movie.loops);
  std::vector<int> delays;
  for (const ShownFrame& frame : movie.frames) delays.push_back(frame.delay);
  EXPECT_EQ(delays, (std::vector<int>{10, 10, 10, 10, 10, 10, 25}));
  ASSERT_GE(movie.frames.size(), 2u);
  EXPECT_EQ(movie.frames[0].width * movie.frames[0].height, 640 * 480);
  const ShownFrame& blink = movie.frames[1];
  EXPECT_EQ((std::vector<int>{blink.left, blink.top, blink.width, blink.height}),
            (std::vector<int>{30, 95, 9, 1}));
  ExpectFramesAreSnaps("movie_blink", script, movie, 85);
}

// The demo's movie: typing, the result until Escape ends graphics at 1700 ms, each frame the
// runner's snap.
TEST(Movie, TheDemoScript) {
  const std::string script = ReadText(ENTRYBOX_SOURCE_DIR "/demo/hello.play");
  const Movie movie = Decode(MovieOf(script));
  ASSERT_EQ(movie.error, "");
  EXPECT_GT(movie.frames.size(), 10u);
  ExpectFramesAreSnaps("movie_hello", script, movie, 170);
}

// The README's movie is the demo script's, as the runner makes it now; with
// ENTRYBOX_UPDATE_GOLDEN=1 it is written again instead (to be reviewed and committed).
TEST(Movie, TheReadmesMovieIsTheDemos) {
  const std::vector<uint8_t> made = MovieOf(ReadText(ENTRYBOX_SOURCE_DIR "/demo/hello.play"));
  if (UpdatingGolden()) WriteBytes(ENTRYBOX_SOURCE_DIR "/demo/hello.gif", made);
  const Movie want = Decode(made);
  const Movie have = Decode(ReadBytes(ENTRYBOX_SOURCE_DIR "/demo/hello.gif"));
  ASSERT_EQ(have.error, "") << "demo/hello.gif";
  ASSERT_EQ(have.frames.size(), want.frames.size()) << "tools/dev demo makes it again";
  for (size_t i = 0; i < want.frames.size(); ++i) {
    EXPECT_EQ(have.frames[i].delay, want.frames[i].delay) << "frame " << i;
    EXPECT_EQ(have.frames[i].screen.pixels, want.frames[i].screen.pixels) << "frame " << i;
  }
}

}  // namespace
