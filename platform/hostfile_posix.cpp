// The host's files on POSIX (and in the page, whose C library answers these calls from the
// files it carries).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/hostfile.h"

std::optional<std::vector<uint8_t>> ReadHostFile(const std::string& path, size_t maxBytes) {
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    return std::nullopt;
  }
  std::vector<uint8_t> bytes;
  uint8_t buffer[4096];
  for (;;) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      close(fd);
      return std::nullopt;
    }
    if (got == 0) break;
    bytes.insert(bytes.end(), buffer, buffer + got);
    if (bytes.size() > maxBytes) {
      bytes.clear();
      break;
    }
  }
  close(fd);
  return bytes;
}

bool IsHostSeparator(char c) {
  return c == '/';
}

bool IsRootedHostPath(const std::string& name) {
  return name.starts_with('/');
}
