// The stops from outside on Windows: the console's events, each on a thread the system starts
// for it, and handled there through SetConsoleCtrlHandler.
#include <windows.h>

#include <cstdlib>

#include "hosts/kit/system/stops.h"

namespace {

void (*lastWordsToSay)() = nullptr;
int stopCode = 255;
void (*quitSession)() = nullptr;

// Returning FALSE passes the event on: in the end to the system's own handler, which ends
// the process as it would have ended without ours.
BOOL WINAPI SayLastWords(DWORD) {
  if (lastWordsToSay) lastWordsToSay();
  return FALSE;
}

BOOL WINAPI StopAtOnce(DWORD) {
  std::_Exit(stopCode);
}

BOOL WINAPI EndSession(DWORD event) {
  quitSession();
  if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) return TRUE;
  // A closing console, a logoff or a shutdown ends the process as soon as this returns: it
  // returns never, and the process ends when the session has (or when the system stops
  // waiting for it).
  Sleep(INFINITE);
  return TRUE;
}

}  // namespace

void OnStopSignals(void (*lastWords)()) {
  lastWordsToSay = lastWords;
  SetConsoleCtrlHandler(SayLastWords, TRUE);
}

void StopAtOnceOnSignals(int code) {
  stopCode = code;
  SetConsoleCtrlHandler(StopAtOnce, TRUE);
}

bool HandStopSignalsTo(const std::function<bool()>& start, void (*quit)()) {
  // Until Start has run, a stop still ends the process at once; the handler added last is
  // asked first.
  const bool started = start();
  if (started) {
    quitSession = quit;
    SetConsoleCtrlHandler(EndSession, TRUE);
    SetConsoleCtrlHandler(StopAtOnce, FALSE);
  }
  return started;
}
