// The signals that stop the window host, the POSIX side of it. SDL's events system turns
// SIGINT and SIGTERM into a quit event, which ends the session as a closed window does (the
// recording closed whole, exit code 255); a hang-up (the terminal closed) takes the same way.
// Before SDL takes them over (while a replay script is read from a pipe, say), the three end
// the process at once with the same exit code rather than the shell's 130 or 143. A write to a
// pipe whose reader has gone (a recording onto a pipe) fails with EPIPE instead of ending the
// process.
#pragma once

#include <functional>

// From now on SIGINT, SIGTERM and SIGHUP end the process with Code; SIGPIPE is ignored.
void StopAtOnceOnSignals(int code);

// Calls Start (which starts SDL's events system) with the three signals held back, handing
// SIGINT and SIGTERM to the handlers it installs and SIGHUP to SIGTERM's, so that none that
// comes meanwhile is lost or ends the process another way; Start's result.
bool HandStopSignalsTo(const std::function<bool()>& start);
