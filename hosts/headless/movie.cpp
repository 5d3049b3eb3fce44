// The run's movie: frames of changed rectangles encoded by giflib into memory.
#include "hosts/headless/movie.h"

#include <gif_lib.h>

#include <algorithm>

#include "hosts/kit/screen/framescaler.h"

namespace {

// giflib's output: appends to the byte vector it was opened with.
int Append(GifFileType* gif, const GifByteType* data, int length) {
  auto* bytes = static_cast<std::vector<uint8_t>*>(gif->UserData);
  bytes->insert(bytes->end(), data, data + length);
  return length;
}

}  // namespace

int64_t Hundredths(uint64_t micros) {
  return static_cast<int64_t>((micros + 5000) / 10000);
}

MovieMaker::~MovieMaker() {
  if (gif_) {
    int error = 0;
    EGifCloseFile(gif_, &error);
  }
}

void MovieMaker::Screen(uint64_t micros, const PalettePng& screen) {
  if (pending_ && pending_->pixels == screen.pixels) return;
  if (!pending_) {
    pending_ = screen;
    pendingStart_ = micros;
    return;
  }
  const int64_t delay = Hundredths(micros) - Hundredths(pendingStart_);
  if (delay >= kMinDelay) {
    failed_ |= !Write(static_cast<int>(delay));
    pendingStart_ = micros;
  }
  // Shorter than that, the new screen takes the pending one's place and start.
  pending_ = screen;
}

bool MovieMaker::Write(int delay) {
  const PalettePng& frame = *pending_;
  if (failed_ || frame.palette.size() != 16) return false;
  if (!gif_) {
    int error = 0;
    gif_ = EGifOpen(&bytes_, Append, &error);
    if (!gif_) return false;
    EGifSetGifVersion(gif_, true);
    GifColorType colours[16];
    for (size_t i = 0; i < 16; ++i) {
      colours[i] = {frame.palette[i].r, frame.palette[i].g, frame.palette[i].b};
    }
    ColorMapObject* map = GifMakeMapObject(16, colours);
    if (!map) return false;
    const int put = EGifPutScreenDesc(gif_, frame.width, frame.height, 4, 0, map);
    GifFreeMapObject(map);
    if (put != GIF_OK) return false;
    // NETSCAPE2.0: play the frames in a loop for ever (count 0).
    static const GifByteType kLoop[] = {1, 0, 0};
    if (EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE) != GIF_OK ||
        EGifPutExtensionBlock(gif_, 11, "NETSCAPE2.0") != GIF_OK ||
        EGifPutExtensionBlock(gif_, sizeof kLoop, kLoop) != GIF_OK ||
        EGifPutExtensionTrailer(gif_) != GIF_OK ||
        EGifPutComment(gif_, "Made by entrybox-play --movie from a script's run") != GIF_OK) {
      return false;
    }
  }
  // The rectangle that changed since the frame before; a single pixel at the origin when none
  // did, so that the frame still carries its delay.
  FrameBox box =
      TakeChanges(ScreenView{frame.pixels.data(), frame.width, frame.height, frame.width}, shown_,
                  shown_.empty());
  if (box.width == 0) box = {0, 0, 1, 1};
  GraphicsControlBlock control{};
  control.DisposalMode = DISPOSE_DO_NOT;  // the next frame's rectangle goes over this one
  control.DelayTime = delay;
  control.TransparentColor = NO_TRANSPARENT_COLOR;
  GifByteType extension[4];
  const size_t length = EGifGCBToExtension(&control, extension);
  if (EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension) !=
          GIF_OK ||
      EGifPutImageDesc(gif_, box.x, box.y, box.width, box.height, false, nullptr) != GIF_OK) {
    return false;
  }
  std::vector<GifPixelType> row(box.width);
  for (int y = box.y; y < box.y + box.height; ++y) {
    const uint8_t* from = &frame.pixels[static_cast<size_t>(y) * frame.width + box.x];
    std::copy_n(from, box.width, row.begin());
    if (EGifPutLine(gif_, row.data(), box.width) != GIF_OK) return false;
  }
  return true;
}

std::vector<uint8_t> MovieMaker::Finish(uint64_t micros) {
  if (!pending_) return {};
  const int64_t delay = Hundredths(micros) - Hundredths(pendingStart_);
  failed_ |= !Write(static_cast<int>(std::max<int64_t>(delay, kMinDelay)));
  int error = 0;
  const bool closed = gif_ && EGifCloseFile(gif_, &error) == GIF_OK;
  gif_ = nullptr;
  if (failed_ || !closed) return {};
  return std::move(bytes_);
}
