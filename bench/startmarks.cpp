// A library bench/wholeprocess.sh preloads into entrybox and into the bare SDL2 window to take
// their start-up apart the same way for both: with ENTRYBOX_START_MARKS=FILE it appends to FILE
// one line "NAME NANOSECONDS" (the monotonic clock, as entrybox_measure's start_ns) for
//   loaded                    its constructor: the program and its libraries are loaded
//   init_start, init_end      each SDL_Init or SDL_InitSubSystem call
//   window_start, window_end  the first SDL_CreateWindow
//   frame_start, frame_end    the first frame sent (SDL_UpdateWindowSurface, ...Rects or
//                             SDL_RenderPresent)
// Every call goes on to SDL itself. The program's own calls are the only ones caught: SDL
// calls itself inside the library, not through these names.
#include <SDL.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

int marks = -1;

void Mark(const char* name) {
  if (marks < 0) return;
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  char line[64];
  const int length = std::snprintf(line, sizeof line, "%s %lld\n", name,
                                   static_cast<long long>(now.tv_sec) * 1000000000 + now.tv_nsec);
  if (write(marks, line, static_cast<size_t>(length)) != length) marks = -1;
}

__attribute__((constructor)) void Loaded() {
  if (const char* path = std::getenv("ENTRYBOX_START_MARKS")) {
    marks = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  }
  Mark("loaded");
}

template <typename Function>
Function Real(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

// Runs Call between the marks Start and End and gives what it gives. With Once, only the first
// call is marked: Once is set by it, and later calls just run.
template <typename Call>
auto Between(const char* start, const char* end, Call call, bool* once = nullptr) {
  if (once != nullptr && *once) return call();
  if (once != nullptr) *once = true;
  Mark(start);
  const auto result = call();
  Mark(end);
  return result;
}

bool windowMade = false;
bool frameSent = false;

}  // namespace

extern "C" int SDL_Init(Uint32 flags) {
  static const auto real = Real<int (*)(Uint32)>("SDL_Init");
  return Between("init_start", "init_end", [&] { return real(flags); });
}

extern "C" int SDL_InitSubSystem(Uint32 flags) {
  static const auto real = Real<int (*)(Uint32)>("SDL_InitSubSystem");
  return Between("init_start", "init_end", [&] { return real(flags); });
}

extern "C" SDL_Window* SDL_CreateWindow(const char* title, int x, int y, int w, int h,
                                        Uint32 flags) {
  static const auto real =
      Real<SDL_Window* (*)(const char*, int, int, int, int, Uint32)>("SDL_CreateWindow");
  return Between(
      "window_start", "window_end", [&] { return real(title, x, y, w, h, flags); }, &windowMade);
}

extern "C" int SDL_UpdateWindowSurface(SDL_Window* window) {
  static const auto real = Real<int (*)(SDL_Window*)>("SDL_UpdateWindowSurface");
  return Between(
      "frame_start", "frame_end", [&] { return real(window); }, &frameSent);
}

extern "C" int SDL_UpdateWindowSurfaceRects(SDL_Window* window, const SDL_Rect* rects, int count) {
  static const auto real =
      Real<int (*)(SDL_Window*, const SDL_Rect*, int)>("SDL_UpdateWindowSurfaceRects");
  return Between(
      "frame_start", "frame_end", [&] { return real(window, rects, count); }, &frameSent);
}

extern "C" void SDL_RenderPresent(SDL_Renderer* renderer) {
  static const auto real = Real<void (*)(SDL_Renderer*)>("SDL_RenderPresent");
  Between(
      "frame_start", "frame_end",
      [&] {
        real(renderer);
        return 0;
      },
      &frameSent);
}
