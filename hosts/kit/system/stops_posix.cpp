// The stops from outside on POSIX: SIGINT, SIGTERM and SIGHUP, and SIGPIPE.
#include <signal.h>
#include <unistd.h>

#include "hosts/kit/system/stops.h"

namespace {

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

volatile sig_atomic_t stopCode = 255;
void (*lastWordsToSay)() = nullptr;

void StopAtOnce(int) {
  _exit(stopCode);
}

void HangUpAsTerminate(int) {
  raise(SIGTERM);
}

void SayLastWordsAndEnd(int signal) {
  if (lastWordsToSay) lastWordsToSay();
  // The handler was installed to be reset on delivery: raised again, the signal ends the
  // process its own way once this handler returns.
  raise(signal);
}

void Handle(int signal, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
}

}  // namespace

void OnStopSignals(void (*lastWords)()) {
  lastWordsToSay = lastWords;
  struct sigaction action {};
  action.sa_handler = SayLastWordsAndEnd;
  action.sa_flags = SA_RESETHAND;
  sigemptyset(&action.sa_mask);
  for (int signal : kStopSignals) sigaddset(&action.sa_mask, signal);
  for (int signal : kStopSignals) sigaction(signal, &action, nullptr);
}

void StopAtOnceOnSignals(int code) {
  stopCode = code;
  for (int signal : kStopSignals) Handle(signal, StopAtOnce);
  Handle(SIGPIPE, SIG_IGN);
}

bool HandStopSignalsTo(const std::function<bool()>& start, void (*)()) {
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
