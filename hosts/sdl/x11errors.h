// What the window host makes of X errors. SDL wakes its event wait by sending an event to the
// window on a second X connection; when the window is destroyed at nearly the same moment (the
// program leaving graphics right after a key), the server may answer that send with BadWindow,
// which is harmless and dropped. Any other error means the window has gone from under the
// program (destroyed from outside, by xkill or xdotool windowclose): it is kept for the host,
// which ends the program as if the window had been closed. A connection to the X server that
// dies ends the program at once, after the host's last words (its recording closed whole), with
// one line on standard error and the same exit code.
// (Xlib's own handlers would print several lines and exit with 1, the code of graphics that
// failed to start.) A window destroyed while nothing is drawn makes no error: the server's
// DestroyNotify for it, taken from SDL's window-system events, tells the host instead.
#pragma once

#include <SDL.h>

#include <functional>
#include <string>

// Installs the handlers where X11 is in use; does nothing elsewhere. ExitCode is what a dead
// connection ends the program with; LastWords, when set, runs once before it does (the host
// closes its recording whole). Called again, it replaces both (nullptr: no last words).
void WatchX11Errors(int exitCode, std::function<void()> lastWords = nullptr);
// True once an X error other than the stale wake-up came, with Why describing the first one.
bool X11WindowLost(std::string& why);

// Asks the X server to tell of Window's destruction, and SDL to pass that on as one of the
// window system's own events (SDL_SYSWMEVENT), which X11WindowDestroyed reads. Nothing where
// the window is not an X11 one.
void WatchX11Window(SDL_Window* window);
// True when Event is the X server's word that Window, as it is now, was destroyed (not a window
// SDL itself replaced).
bool X11WindowDestroyed(const SDL_Event& event, SDL_Window* window);
