// The one installed host: installed through the port (InstallHost), handed to the services
// (CurrentHost).
#include <cstdio>
#include <cstdlib>

#include "platform/hostcall.h"

namespace {

Host* installedHost = nullptr;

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
