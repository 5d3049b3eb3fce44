// The X error handlers: the stale wake-up dropped, any other error kept for the host, a dead
// connection the end of the program; and the window's destruction seen in SDL's X events.
#include "hosts/sdl/x11errors.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <utility>

namespace {

int deadConnectionCode = 255;
std::function<void()> lastWordsBeforeExit;  // what the host does before a dead connection ends it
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
  if (lastWordsBeforeExit) {
    const std::function<void()> words = std::move(lastWordsBeforeExit);
    lastWordsBeforeExit = nullptr;
    words();
  }
  std::fflush(stderr);
  std::_Exit(deadConnectionCode);
}

}  // namespace

void WatchX11Errors(int exitCode, std::function<void()> lastWords) {
  static bool installed = false;
  deadConnectionCode = exitCode;
  lastWordsBeforeExit = std::move(lastWords);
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

void WatchX11Window(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes)) return;
  XSelectInput(info.info.x11.display, info.info.x11.window,
               attributes.your_event_mask | StructureNotifyMask);
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

bool X11WindowDestroyed(const SDL_Event& event, SDL_Window* window) {
  if (event.type != SDL_SYSWMEVENT || !window || !event.syswm.msg) return false;
  const SDL_SysWMmsg& msg = *event.syswm.msg;
  if (msg.subsystem != SDL_SYSWM_X11 || msg.msg.x11.event.type != DestroyNotify) return false;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  return msg.msg.x11.event.xdestroywindow.window == info.info.x11.window;
}
