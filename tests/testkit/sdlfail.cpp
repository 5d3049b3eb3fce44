// A library the window tests preload into entrybox to make SDL fail where a real machine may:
// ENTRYBOX_TEST_SDL_FAIL=init makes SDL_Init fail, =window makes SDL_CreateWindow fail, each
// with SDL's error set to "injected failure". Every other call goes to SDL itself.
#include <SDL.h>
#include <dlfcn.h>

#include <cstdlib>
#include <cstring>

namespace {

bool Failing(const char* what) {
  const char* asked = std::getenv("ENTRYBOX_TEST_SDL_FAIL");
  return asked != nullptr && std::strcmp(asked, what) == 0;
}

}  // namespace

extern "C" int SDL_Init(Uint32 flags) {
  if (Failing("init")) return SDL_SetError("injected failure");
  using Real = int (*)(Uint32);
  static const Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "SDL_Init"));
  return real(flags);
}

extern "C" SDL_Window* SDL_CreateWindow(const char* title, int x, int y, int w, int h,
                                        Uint32 flags) {
  if (Failing("window")) {
    SDL_SetError("injected failure");
    return nullptr;
  }
  using Real = SDL_Window* (*)(const char*, int, int, int, int, Uint32);
  static const Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "SDL_CreateWindow"));
  return real(title, x, y, w, h, flags);
}
