// The X error handling where SDL's windows are no X11 ones (Windows, macOS): there is no X
// connection to lose and no X error to come, and a window closed from outside reaches the host
// as SDL's own close or quit event, as on X11 when nothing is drawn.
#include "hosts/sdl/x11errors.h"

void WatchX11Errors(int, std::function<void()>) {}

bool X11WindowLost(std::string&) {
  return false;
}

void WatchX11Window(SDL_Window*) {}

bool X11WindowDestroyed(const SDL_Event&, SDL_Window*) {
  return false;
}
