// A filter for X errors that SDL's own wake-up messages cause. While the host waits for events,
// SDL wakes the wait by sending an event to the window on a second X connection; when the
// window is destroyed at nearly the same moment (the program leaving graphics right after a
// key), the server may see that send after the destroy and answer with BadWindow, which
// Xlib's default handler turns into exit code 1. Installed before SDL's video starts, the
// filter drops exactly that error and leaves every other one to end the program as before.
#pragma once

// Installs the filter where X11 is in use; does nothing elsewhere.
void FilterStaleWakeupErrors();
