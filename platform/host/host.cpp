// The one installed host.
#include "platform/host/host.h"

#include <cstdio>
#include <cstdlib>

namespace {

Host* installedHost = nullptr;

}  // namespace

// Stores only the pointer and never deletes it; the host must outlive its installation.
void InstallHost(Host* host) {
  installedHost = host;
}

Host& CurrentHost() {
  // A reference cannot be null, so a missing host ends the program.
  if (!installedHost) {
    std::fputs("entrybox: no host installed\n", stderr);
    std::abort();
  }
  return *installedHost;
}
