// The stops that come from outside, and what a host does when one comes. On POSIX they are
// SIGINT, SIGTERM and SIGHUP (the terminal hung up); on Windows the console's Ctrl+C and
// Ctrl+Break, its closing, the user's logoff and the system's shutdown, all a Windows program
// is told of (they come on a thread of their own). Besides, on POSIX, a write to a pipe whose
// reader has gone (SIGPIPE).
#pragma once

#include <functional>

// The runner's: when a stop comes, LastWords runs (on POSIX in a signal handler, so it makes
// only the calls that are safe there), and then the stop ends the process as it would have
// ended without it: by the same signal (a shell shows 128 and the signal's number), or on
// Windows as the console's own handler ends it.
void OnStopSignals(void (*lastWords)());

// The window's, before SDL's events system runs (while a replay script is read from a pipe,
// say): from now on a stop ends the process at once with Code, rather than the shell's 130 or
// 143; and a write to a pipe whose reader has gone fails with EPIPE instead of ending it.
void StopAtOnceOnSignals(int code);

// Calls Start (which starts SDL's events system) with the stops held back, and hands them to
// the session: on POSIX SIGINT and SIGTERM to the handlers Start installs (SDL turns them into
// a quit event, where they have none of their own) and SIGHUP to SIGTERM's, so that none that
// comes meanwhile is lost or ends the process another way; on Windows every stop calls Quit
// (the window's pushes SDL's quit event, which wakes its wait), and a closing console, which
// ends the process once its handler returns, waits there for the session to end. Start's
// result; when it fails, the stops end the process at once again.
bool HandStopSignalsTo(const std::function<bool()>& start, void (*quit)());
