// The emulated video adapter: memory, mode and palette, with the host told of every change.
#include "platform/video.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/hostcall.h"

namespace {

// Sized for the largest mode. A smaller mode packs its rows at its own width from the start of the
// array, so a pixel's offset depends on the current mode.
uint8_t memory[kVideoMaxWidth * kVideoMaxHeight];
int modeWidth = kVideoMaxWidth;
int modeHeight = kVideoMaxHeight;
bool inGraphics = false;
// The DAC's power-on colours, the 16 standard ones, until a driver loads its own.
constexpr std::array<DacColour, 16> kPowerOnPalette = {{{0, 0, 0},
                                                        {0, 0, 42},
                                                        {0, 42, 0},
                                                        {0, 42, 42},
                                                        {42, 0, 0},
                                                        {42, 0, 42},
                                                        {42, 21, 0},
                                                        {42, 42, 42},
                                                        {21, 21, 21},
                                                        {21, 21, 63},
                                                        {21, 63, 21},
                                                        {21, 63, 63},
                                                        {63, 21, 21},
                                                        {63, 21, 63},
                                                        {63, 63, 21},
                                                        {63, 63, 63}}};
std::array<DacColour, 16> palette = kPowerOnPalette;
// The rows drawn on since the host last took them.
ScreenRows changedRows{0, kVideoMaxHeight - 1};

// Keeps one span covering everything drawn, not a list: rows 10 to 20 and then 100 to 110 leave 10
// to 110. The host may therefore be given untouched rows, but never misses a marked one.
void MarkRows(int top, int bottom) {
  if (top > bottom) std::swap(top, bottom);
  top = std::max(top, 0);
  bottom = std::min(bottom, modeHeight - 1);
  if (top > bottom) return;
  // An empty span has to be replaced, not merged: its top of 0 would stretch a change at rows 50
  // to 60 up to row 0.
  if (changedRows.top > changedRows.bottom) {
    changedRows = {top, bottom};
  } else {
    changedRows = {std::min(changedRows.top, top), std::max(changedRows.bottom, bottom)};
  }
}

}  // namespace

Surface VideoSurface() {
  // The pitch equals the mode's width, so rows lie back to back and RasterFill can cover
  // full-width rows with a single memset.
  return {memory, modeWidth, modeHeight, modeWidth};
}

ScreenView VideoScreen() {
  return {memory, modeWidth, modeHeight, modeWidth};
}

const std::array<DacColour, 16>& VideoPalette() {
  return palette;
}

bool VideoInGraphics() {
  return inGraphics;
}

bool VideoSetGraphicsMode(int width, int height, const std::array<DacColour, 16>& colours) {
  if (width < 1 || width > kVideoMaxWidth || height < 1 || height > kVideoMaxHeight) return false;
  // The host is asked before any state changes, so a refusal leaves the old mode, palette and
  // picture as they were.
  if (!CurrentHost().OpenScreen(width, height, colours)) return false;
  modeWidth = width;
  modeHeight = height;
  palette = colours;
  std::memset(memory, 0, sizeof memory);
  inGraphics = true;
  if (ScreenTextWatcher* watcher = CurrentTextWatcher()) watcher->Cleared();
  // Comes after the new height and inGraphics are set, because the marking clips to modeHeight and
  // the host is notified only in graphics.
  VideoChanged();
  return true;
}

void VideoSetTextMode() {
  // Without this guard a repeated call would close the host's screen again.
  if (!inGraphics) return;
  inGraphics = false;
  if (ScreenTextWatcher* watcher = CurrentTextWatcher()) watcher->Cleared();
  CurrentHost().CloseScreen();
}

ScreenRows VideoTakeChangedRows() {
  // Leaves the default span, 0 to -1, which MarkRows recognises as empty.
  return std::exchange(changedRows, ScreenRows{});
}

void VideoChanged() {
  MarkRows(0, kVideoMaxHeight - 1);
  if (inGraphics) CurrentHost().ScreenChanged();
}

void VideoChangedRows(int top, int bottom) {
  // Rows are marked in text mode too; only the host's notification depends on inGraphics.
  MarkRows(top, bottom);
  if (inGraphics) CurrentHost().ScreenChanged();
}

void VideoReset() {
  // State is set directly, with no CloseScreen or ScreenChanged call; only the text watcher hears
  // of it.
  inGraphics = false;
  modeWidth = kVideoMaxWidth;
  modeHeight = kVideoMaxHeight;
  palette = kPowerOnPalette;
  std::memset(memory, 0, sizeof memory);
  changedRows = {0, kVideoMaxHeight - 1};
  if (ScreenTextWatcher* watcher = CurrentTextWatcher()) watcher->Cleared();
}
