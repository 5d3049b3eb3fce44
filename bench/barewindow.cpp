// The peer of entrybox's start-up and of its idling: a bare SDL2 program that opens the same
// window entrybox opens (640 x 480 at the largest whole scale the desktop fits, resizable,
// HiDPI-aware, drawn through the window surface), presents one frame, and then blinks a
// rectangle the size of entrybox's cursor every 100 ms, as the entry box blinks its cursor,
// until the window is closed: it waits for events until the next blink is due, fills the
// rectangle and presents only that. It opens no audio device: the least a blinking window costs.
#include <SDL.h>

#include <algorithm>
#include <cstdio>

int main(int, char**) {
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "barewindow: %s\n", SDL_GetError());
    return 1;
  }
  int scale = 1;
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0) {
    scale = std::max(1, std::min(usable.w / 640, (usable.h - 48) / 480));
  }
  SDL_Window* window =
      SDL_CreateWindow("barewindow", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 640 * scale,
                       480 * scale, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  SDL_Surface* surface = window ? SDL_GetWindowSurface(window) : nullptr;
  if (surface == nullptr) {
    std::fprintf(stderr, "barewindow: %s\n", SDL_GetError());
    return 1;
  }
  SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 170, 170));
  SDL_UpdateWindowSurface(window);
  // The entry box's cursor: a line 9 pixels wide under the text, white and then red.
  SDL_Rect cursor{30 * scale, 95 * scale, 9 * scale, scale};
  bool on = false;
  Uint64 due = SDL_GetTicks64() + 100;
  for (bool running = true; running;) {
    const Uint64 now = SDL_GetTicks64();
    SDL_Event event;
    if (now < due && SDL_WaitEventTimeout(&event, static_cast<int>(due - now))) {
      running = event.type != SDL_QUIT;
      continue;
    }
    if (SDL_GetTicks64() < due) continue;
    due += 100;
    on = !on;
    // The surface is the window's again after a resize.
    surface = SDL_GetWindowSurface(window);
    if (surface == nullptr) break;
    SDL_FillRect(surface, &cursor, on ? SDL_MapRGB(surface->format, 255, 255, 255)
                                      : SDL_MapRGB(surface->format, 170, 0, 0));
    SDL_UpdateWindowSurfaceRects(window, &cursor, 1);
  }
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
