// How the PC's services reach the installed host: the one place inside platform/ that hands
// out the Host a host installed through the port.
#pragma once

#include "platform/port.h"

// The installed host; a call with none installed is a programming error and aborts.
Host& CurrentHost();
