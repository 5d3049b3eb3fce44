// The one installed host: installed through the port (InstallHost), handed to the services
// (CurrentHost); and the one watcher of the screen's text, which may be none.
#include <cstdio>
#include <cstdlib>

#include "platform/hostcall.h"

namespace {

Host* installedHost = nullptr;
ScreenTextWatcher* installedWatcher = nullptr;

}  // namespace

void InstallHost(Host* host) {
  installedHost = host;
}

Host& CurrentHost() {
  if (!installedHost) {
    std::fputs("entrybox: no host installed\n", stderr);
    std::abort();
  }
  return *installedHost;
}

void WatchScreenText(ScreenTextWatcher* watcher) {
  installedWatcher = watcher;
}

ScreenTextWatcher* CurrentTextWatcher() {
  return installedWatcher;
}
