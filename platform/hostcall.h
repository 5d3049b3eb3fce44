// How the PC's services reach the installed host: the one place inside platform/ that hands
// out the Host a host installed through the port, and the watcher of the screen's text.
#pragma once

#include "platform/port.h"

// The installed host; a call with none installed is a programming error and aborts.
Host& CurrentHost();
// The watcher of the screen's text a host installed, or nullptr when none is.
ScreenTextWatcher* CurrentTextWatcher();
