// The window host's stop signals: at once before SDL's events system runs, through it after.
#include "hosts/kit/system/stops.h"

#include <signal.h>
#include <unistd.h>

namespace {

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

volatile sig_atomic_t stopCode = 255;

void StopAtOnce(int) {
  _exit(stopCode);
}

void HangUpAsTerminate(int) {
  raise(SIGTERM);
}

void Handle(int signal, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
}

}  // namespace

void StopAtOnceOnSignals(int code) {
  stopCode = code;
  for (int signal : kStopSignals) Handle(signal, StopAtOnce);
  Handle(SIGPIPE, SIG_IGN);
}

bool HandStopSignalsTo(const std::function<bool()>& start) {
  sigset_t held, before;
  sigemptyset(&held);
  for (int signal : kStopSignals) sigaddset(&held, signal);
  pthread_sigmask(SIG_BLOCK, &held, &before);
  // SDL installs its own handler only where a signal has none.
  Handle(SIGINT, SIG_DFL);
  Handle(SIGTERM, SIG_DFL);
  Handle(SIGHUP, HangUpAsTerminate);
  const bool started = start();
  if (!started) {
    for (int signal : kStopSignals) Handle(signal, StopAtOnce);
  }
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  return started;
}
