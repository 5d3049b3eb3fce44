// The X error filter: BadWindow on X_SendEvent is a wake-up sent to a window that was just
// destroyed, and harmless; any other error is reported the way Xlib reports it and ends the
// program with exit code 1, as Xlib's default handler does.
#include "hosts/sdl/x11errors.h"

#include <X11/Xlib.h>
#include <X11/Xproto.h>

#include <cstdio>
#include <cstdlib>

namespace {

int (*previous)(Display*, XErrorEvent*) = nullptr;

int Filter(Display* display, XErrorEvent* error) {
  if (error->error_code == BadWindow && error->request_code == X_SendEvent) return 0;
  if (previous != nullptr) return previous(display, error);
  char text[256];
  XGetErrorText(display, error->error_code, text, sizeof text);
  std::fprintf(stderr, "entrybox: X error: %s (request %d)\n", text, error->request_code);
  std::exit(1);
}

}  // namespace

void FilterStaleWakeupErrors() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  previous = XSetErrorHandler(Filter);
}
