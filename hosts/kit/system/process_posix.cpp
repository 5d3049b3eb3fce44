// What the process was started with, on POSIX.
#include <cstdlib>
#include <system_error>

#include "hosts/kit/system/process.h"

// Takes what it reports from the C environment and /proc, and leaves the arguments alone.
void TakeUtf8Arguments(int&, char**&) {}

std::optional<std::string> EnvironmentVariable(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

std::filesystem::path ExecutableFolder() {
  std::error_code error;
  // The link's target is the executable itself: /opt/box/run gives the folder /opt/box.
  const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path() : executable.parent_path();
}
