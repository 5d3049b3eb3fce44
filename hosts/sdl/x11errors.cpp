// The X error handlers: the stale wake-up dropped, any other error kept for the host, a dead
// connection the end of the program.
#include "hosts/sdl/x11errors.h"

#include <X11/Xlib.h>
#include <X11/Xproto.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace {

int deadConnectionCode = 255;
std::atomic<bool> lost{false};
char lostWhy[200];

int Filter(Display* display, XErrorEvent* error) {
  if (error->error_code == BadWindow && error->request_code == X_SendEvent) return 0;
  if (!lost.load()) {
    char text[120];
    XGetErrorText(display, error->error_code, text, sizeof text);
    std::snprintf(lostWhy, sizeof lostWhy, "X error %s on request %d", text, error->request_code);
    lost = true;
  }
  return 0;
}

// Xlib ends the process when this returns, so it ends it itself, with its own line.
int ConnectionLost(Display*) {
  std::fflush(stdout);
  std::fputs("entrybox: the connection to the X server was lost; stopping\n", stderr);
  std::_Exit(deadConnectionCode);
}

}  // namespace

void WatchX11Errors(int exitCode) {
  static bool installed = false;
  deadConnectionCode = exitCode;
  if (installed) return;
  installed = true;
  XSetErrorHandler(Filter);
  XSetIOErrorHandler(ConnectionLost);
}

bool X11WindowLost(std::string& why) {
  if (!lost.load()) return false;
  why = lostWhy;
  return true;
}
