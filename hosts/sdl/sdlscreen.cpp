// The window host's screen through SDL. Where a window pixel is a drawable pixel (X11, and
// every display without HiDPI scaling) and 32 bits deep, the screen is scaled into the
// window's own surface by hand and only the changed box is sent, so a blinking cursor costs a
// few hundred pixels a blink. Where the drawable is finer than the window's points (or of
// another depth), the renderer copies a texture at the drawable's scale instead.
#include "hosts/sdl/sdlscreen.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "hosts/kit/screen/framescaler.h"
#include "hosts/sdl/quietstderr.h"
#include "platform/port.h"

namespace {

// Room left for the window's title bar when choosing the first scale.
constexpr int kTitleBarAllowance = 48;

// Starts SDL's video on a real display; why not, when there is none. SDL falls back to drivers
// that show nothing (offscreen, dummy, the console's evdev) when no display answers; they
// count as none unless SDL_VIDEODRIVER asks for one of them.
const char* StartVideo() {
  static char why[256];
  {
    QuietStderr quiet;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      std::snprintf(why, sizeof why, "%s", SDL_GetError());
      return why;
    }
  }
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  const char* driver = SDL_GetCurrentVideoDriver();
  for (const char* blind : {"offscreen", "dummy", "evdev"}) {
    if (driver != nullptr && std::strcmp(driver, blind) == 0 &&
        (asked == nullptr || std::strstr(asked, blind) == nullptr)) {
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
      const char* x11 = SDL_getenv("DISPLAY");
      const char* wayland = SDL_getenv("WAYLAND_DISPLAY");
      if (x11 == nullptr && wayland == nullptr) return "neither DISPLAY nor WAYLAND_DISPLAY is set";
      std::snprintf(why, sizeof why, "no display answered at%s%s%s%s", x11 ? " DISPLAY=" : "",
                    x11 ? x11 : "", wayland ? " WAYLAND_DISPLAY=" : "", wayland ? wayland : "");
      return why;
    }
  }
  return nullptr;
}

// Blackens what the screen at Place leaves of Surface: the bands above and below it and the
// strips beside it. The screen itself is drawn over whole, and filling it as well would write
// the window twice.
void FillAround(SDL_Surface* surface, const FramePlacement& place, int width, int height) {
  const int left = place.x, top = place.y;
  const int right = left + width * place.scale, bottom = top + height * place.scale;
  const SDL_Rect around[] = {{0, 0, surface->w, top},
                             {0, bottom, surface->w, surface->h - bottom},
                             {0, top, left, bottom - top},
                             {right, top, surface->w - right, bottom - top}};
  const Uint32 black = SDL_MapRGB(surface->format, 0, 0, 0);
  for (const SDL_Rect& rect : around) {
    if (rect.w > 0 && rect.h > 0) SDL_FillRect(surface, &rect, black);
  }
}

}  // namespace

bool SdlScreen::Open(const char* title, int width, int height,
                     const std::array<DacColour, 16>& palette) {
  Close();
  // The window's pixels are sent to the display directly, not through a GL texture.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (const char* why = StartVideo()) {
    std::fprintf(stderr,
                 "entrybox: no display found (%s); entrybox-play runs the program without one\n",
                 why);
    return false;
  }
  width_ = width;
  height_ = height;
  palette_ = palette;
  shown_.clear();

  // The first window is as large as whole multiples of the screen allow on the desktop,
  // unless a scale was asked for.
  int scale = std::max(1, start_.scale);
  SDL_Rect usable;
  if (start_.scale == 0 && SDL_GetDisplayUsableBounds(0, &usable) == 0) {
    scale = std::max(1, std::min(usable.w / width, (usable.h - kTitleBarAllowance) / height));
  }
  // Full screen from the start, so that the window is made at the display's size; Alt+Enter
  // gives it the size above.
  const Uint32 full = start_.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0;
  window_ =
      SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width * scale,
                       height * scale, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | full);
  if (window_ == nullptr) {
    std::fprintf(stderr, "entrybox: cannot open a window (%s)\n", SDL_GetError());
    Close();
    return false;
  }
  int points = 0, pixels = 0, unused = 0;
  SDL_GetWindowSize(window_, &points, &unused);
  SDL_GetWindowSizeInPixels(window_, &pixels, &unused);
  // The window's own pixels serve when they are the drawable's and 32 bits each.
  if (pixels != points || SDL_BYTESPERPIXEL(SDL_GetWindowPixelFormat(window_)) != 4) {
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (renderer_ != nullptr) {
      texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                   width, height);
    }
    if (texture_ == nullptr) {
      std::fprintf(stderr, "entrybox: cannot draw in the window (%s)\n", SDL_GetError());
      Close();
      return false;
    }
  }
  if (full) SDL_ShowCursor(SDL_DISABLE);
  // SDL starts text input with its video on a desktop; starting it again costs a trip to the
  // display.
  if (!SDL_IsTextInputActive()) SDL_StartTextInput();
  sized_ = false;
  redraw_ = true;
  return true;
}

void SdlScreen::Close() {
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  texture_ = nullptr;
  renderer_ = nullptr;
  window_ = nullptr;
  if (SDL_WasInit(SDL_INIT_VIDEO) != 0) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void SdlScreen::Present() {
  if (window_ == nullptr || (!changed_ && !redraw_)) return;
  if (renderer_ != nullptr) {
    PresentWithRenderer();
  } else {
    PresentToSurface();
  }
  changed_ = false;
  redraw_ = false;
  // The smallest size a window manager lets the window take is set once its first frame is on
  // the screen: asking for it waits for the display, and nothing of it shows before a resize.
  if (!sized_) {
    SDL_SetWindowMinimumSize(window_, width_, height_);
    sized_ = true;
  }
}

std::array<uint32_t, 16> SdlScreen::Colours(const SDL_PixelFormat* format) const {
  std::array<uint32_t, 16> colours;
  for (size_t i = 0; i < colours.size(); ++i) {
    colours[i] = SDL_MapRGB(format, DacTo8Bit(palette_[i].red), DacTo8Bit(palette_[i].green),
                            DacTo8Bit(palette_[i].blue));
  }
  return colours;
}

void SdlScreen::PresentToSurface() {
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (surface == nullptr || surface->format->BytesPerPixel != 4) return;
  const std::array<uint32_t, 16> colours = Colours(surface->format);
  // A whole frame is scaled from video memory itself, and the copy later frames are compared
  // with is taken once it is sent: the copy's first pages cost a third of a millisecond, which
  // the first frame need not wait for.
  const ScreenView video = VideoScreen();
  // Only the rows the program drew on since the last frame can differ from it.
  const ScreenRows rows = VideoTakeChangedRows();
  const FrameBox box = redraw_ ? FrameBox{0, 0, video.width, video.height}
                               : TakeChanges(video, shown_, false, rows);
  if (box.width == 0 || box.height == 0) return;
  const FramePlacement place = PlaceFrame(surface->w, surface->h, width_, height_);
  if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
  if (redraw_) FillAround(surface, place, width_, height_);
  ScaleFrame(video, box, place, colours, static_cast<uint32_t*>(surface->pixels), surface->w,
             surface->h, surface->pitch / 4);
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  if (redraw_) {
    SDL_UpdateWindowSurface(window_);
    TakeChanges(video, shown_, true);
  } else {
    const SDL_Rect out{place.x + box.x * place.scale, place.y + box.y * place.scale,
                       box.width * place.scale, box.height * place.scale};
    SDL_UpdateWindowSurfaceRects(window_, &out, 1);
  }
}

void SdlScreen::PresentWithRenderer() {
  const ScreenView video = VideoScreen();
  VideoTakeChangedRows();  // the whole frame is sent
  SDL_PixelFormat* format = SDL_AllocFormat(SDL_PIXELFORMAT_ARGB8888);
  if (format == nullptr) return;
  const std::array<uint32_t, 16> colours = Colours(format);
  SDL_FreeFormat(format);
  void* texels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(texture_, nullptr, &texels, &pitch) == 0) {
    ScaleFrame(video, {0, 0, video.width, video.height}, {}, colours,
               static_cast<uint32_t*>(texels), width_, height_, pitch / 4);
    SDL_UnlockTexture(texture_);
  }
  int outWidth = 0, outHeight = 0;
  SDL_GetRendererOutputSize(renderer_, &outWidth, &outHeight);
  const FramePlacement place = PlaceFrame(outWidth, outHeight, width_, height_);
  const SDL_Rect out{place.x, place.y, width_ * place.scale, height_ * place.scale};
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, texture_, nullptr, &out);
  SDL_RenderPresent(renderer_);
  TakeChanges(video, shown_, true);
}

void SdlScreen::WindowEvent(const SDL_WindowEvent& event) {
  switch (event.event) {
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_RESTORED:
      redraw_ = true;
      break;
    default:
      break;
  }
}

void SdlScreen::ToggleFullscreen() {
  if (window_ == nullptr) return;
  const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  SDL_ShowCursor(full ? SDL_ENABLE : SDL_DISABLE);
  redraw_ = true;
}
