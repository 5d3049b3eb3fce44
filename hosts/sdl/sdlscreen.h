// The window host's screen: one resizable desktop window showing the emulated video memory at
// the largest whole-number scale that fits its drawable (real pixels, so HiDPI stays sharp),
// nearest-neighbour, centred on black bars. A frame is drawn only when video memory changed or
// the window needs it, and only the part that changed is sent to the display.
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <vector>

#include "platform/port.h"

// How the first window opens.
struct WindowStart {
  int scale = 0;            // the screen's scale in it; 0: the largest that fits the desktop
  bool fullscreen = false;  // in full screen (the window keeps its size for Alt+Enter)
};

class SdlScreen {
 public:
  explicit SdlScreen(const WindowStart& start = {}) : start_(start) {}
  ~SdlScreen() { Close(); }
  SdlScreen(const SdlScreen&) = delete;
  SdlScreen& operator=(const SdlScreen&) = delete;

  // Opens the window, titled Title, for a Width x Height screen in Palette; false, with one
  // line on standard error, when there is no display.
  bool Open(const char* title, int width, int height, const std::array<DacColour, 16>& palette);
  // Closes the window; the video system is released.
  void Close();
  // True while the window is open.
  bool IsOpen() const { return window_ != nullptr; }
  // The window, while it is open.
  SDL_Window* Window() const { return window_; }
  // Video memory changed: the next Present draws a frame.
  void Changed() { changed_ = true; }
  // Draws a frame if anything changed since the last one.
  void Present();
  // A window event: redraws after exposure or a new size.
  void WindowEvent(const SDL_WindowEvent& event);
  // Between the window and its whole display.
  void ToggleFullscreen();

 private:
  // The window's own pixels, when a window pixel is a drawable pixel: only what changed is
  // scaled into them and sent.
  void PresentToSurface();
  // The renderer, on displays whose drawable has more pixels than the window has points, or
  // whose pixels are not 32 bits.
  void PresentWithRenderer();

  // The palette's colours as pixels of Format.
  std::array<uint32_t, 16> Colours(const SDL_PixelFormat* format) const;

  WindowStart start_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;  // only on HiDPI drawables and depths other than 32 bits
  SDL_Texture* texture_ = nullptr;
  int width_ = 0, height_ = 0;
  std::array<DacColour, 16> palette_{};
  std::vector<uint8_t> shown_;  // the colour numbers on display now
  bool changed_ = false;        // video memory changed since the last frame
  bool redraw_ = false;         // the whole window must be drawn again
  bool sized_ = false;          // the window's minimum size is set
};
