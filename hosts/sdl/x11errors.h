// What the window host makes of X errors. SDL wakes its event wait by sending an event to the
// window on a second X connection; when the window is destroyed at nearly the same moment (the
// program leaving graphics right after a key), the server may answer that send with BadWindow,
// which is harmless and dropped. Any other error means the window has gone from under the
// program (destroyed from outside, by xkill or xdotool windowclose): it is kept for the host,
// which ends the program as if the window had been closed. A connection to the X server that
// dies ends the program at once, with one line on standard error and the same exit code.
// (Xlib's own handlers would print several lines and exit with 1, the code of graphics that
// failed to start.)
#pragma once

#include <string>

// Installs the handlers where X11 is in use; does nothing elsewhere. ExitCode is what a dead
// connection ends the program with.
void WatchX11Errors(int exitCode);
// True once an X error other than the stale wake-up came, with Why describing the first one.
bool X11WindowLost(std::string& why);
