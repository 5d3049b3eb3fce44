// Temporary files that have a name while an output is written, and their removal when a signal
// stops the process. An atomic output is written unnamed where the file system can hold such a
// file (Linux's O_TMPFILE), and then only has a name for the moment between linking it and
// renaming it over its target; elsewhere it is a hidden temporary file beside the target for
// the whole write (Windows's always). Each such name is noted here while it exists; a host that
// installs the handlers (the runner) has the stops from outside (SIGINT, SIGTERM and SIGHUP; the
// console's events on Windows, hosts/kit/system/stops.h) remove every noted file and then end
// the process as it would have ended without a handler (by the same signal: a shell shows 128
// and the signal's number).
#pragma once

#include <string>

// Notes Path (relative to the current directory, or absolute), a temporary file just made. The
// note's number, for ForgetTemporary; -1 when every place for a note is taken (the file is then
// not removed by a signal).
int NoteTemporary(const std::string& path);

// The file noted as Note (a number NoteTemporary gave, or -1 for none) has gone or been renamed
// into place: its note is dropped.
void ForgetTemporary(int note);

// Installs the handlers of the stops that remove every noted file and then end the process.
void RemoveTemporariesOnSignals();
