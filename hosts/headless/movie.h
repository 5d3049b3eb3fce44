// A run as an animated GIF, through giflib: the screen's 16 colours are the palette, a frame
// comes each time the screen changed, shown for the virtual time until the next change, and
// each frame holds only the rectangle that changed since the one before; the movie loops.
//
// GIF counts delays in hundredths of a second. A frame's delay is the difference of its start
// and the next frame's start, each rounded to hundredths, so the delays add up to the run's
// length within half a hundredth. A change that a later one follows within 20 ms is shown
// together with it: browsers stretch a frame of 0 or 1 hundredths to a tenth of a second,
// which would put the movie out of time.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "hosts/kit/screen/png.h"

struct GifFileType;  // giflib's encoder, kept out of the header

class MovieMaker {
 public:
  // The shortest delay a frame is given, in hundredths.
  static constexpr int kMinDelay = 2;

  MovieMaker() = default;
  ~MovieMaker();
  MovieMaker(const MovieMaker&) = delete;
  MovieMaker& operator=(const MovieMaker&) = delete;

  // The screen at virtual time Micros (from 0, in order). An unchanged screen adds nothing.
  void Screen(uint64_t micros, const PalettePng& screen);
  // The run ended at Micros: the GIF file's bytes; empty when giflib fails.
  std::vector<uint8_t> Finish(uint64_t micros);

 private:
  // Writes the pending frame, shown for Delay hundredths; false when giflib fails.
  bool Write(int delay);

  std::optional<PalettePng> pending_;  // the last screen, not yet written
  uint64_t pendingStart_ = 0;          // when it appeared
  std::vector<uint8_t> shown_;         // the screen the frames written so far leave; empty before
  GifFileType* gif_ = nullptr;         // open from the first frame written
  std::vector<uint8_t> bytes_;         // what giflib wrote so far
  bool failed_ = false;                // giflib failed; the movie is lost
};

// Hundredths of a second, to the nearest, of Micros.
int64_t Hundredths(uint64_t micros);
