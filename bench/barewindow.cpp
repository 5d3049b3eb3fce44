// The peer of entrybox's start-up: a bare SDL2 program that opens the same window entrybox
// opens (640 x 480 at the largest whole scale the desktop fits, resizable, HiDPI-aware, drawn
// through the window surface), presents one frame and waits for the window to be closed.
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
  for (SDL_Event event; SDL_WaitEvent(&event) && event.type != SDL_QUIT;) {
  }
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
