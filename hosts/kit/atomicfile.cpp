// Atomic output files: mkstemp beside the target, write everything, rename; and the folders
// a new file goes into.
#include "hosts/kit/atomicfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

namespace {

// The folder part of Path with its slash ("" for a bare file name).
std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Writes all of Bytes to Fd; false with errno set on a failure.
bool WriteAll(int fd, std::span<const uint8_t> bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t wrote = write(fd, bytes.data() + done, bytes.size() - done);
    if (wrote < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(wrote);
  }
  return true;
}

// A target that exists and is no regular file (a terminal, a pipe, /dev/null) is written in
// place: replacing it would turn a device into a file.
bool WriteInPlace(const std::string& path, std::span<const uint8_t> bytes, std::string& reason) {
  const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) {
    reason = std::strerror(errno);
    return false;
  }
  bool written = WriteAll(fd, bytes);
  int error = errno;
  if (close(fd) != 0 && written) {
    written = false;
    error = errno;
  }
  if (!written) reason = std::strerror(error);
  return written;
}

}  // namespace

bool WriteFileAtomically(const std::string& path, std::span<const uint8_t> bytes,
                         std::string& reason) {
  struct stat target {};
  if (stat(path.c_str(), &target) == 0 && !S_ISREG(target.st_mode) && !S_ISDIR(target.st_mode)) {
    return WriteInPlace(path, bytes, reason);
  }
  std::string name = FolderOf(path) + ".entrybox-XXXXXX";
  std::vector<char> temp(name.begin(), name.end());
  temp.push_back('\0');
  const int fd = mkstemp(temp.data());
  if (fd < 0) {
    reason = std::strerror(errno);
    return false;
  }
  const auto fail = [&](int error) {
    close(fd);
    unlink(temp.data());
    reason = std::strerror(error);
    return false;
  };
  if (!WriteAll(fd, bytes)) return fail(errno);
  // A new file gets the permissions any file made here would get (mkstemp makes it 0600).
  const mode_t mask = umask(0);
  umask(mask);
  if (fchmod(fd, 0666 & ~mask) != 0) return fail(errno);
  if (close(fd) != 0) {
    const int error = errno;
    unlink(temp.data());
    reason = std::strerror(error);
    return false;
  }
  if (std::rename(temp.data(), path.c_str()) != 0) {
    const int error = errno;
    unlink(temp.data());
    reason = std::strerror(error);
    return false;
  }
  return true;
}

int CreateFileForAppending(const std::string& path, std::span<const uint8_t> bytes,
                           std::string& reason) {
  struct stat target {};
  if (stat(path.c_str(), &target) == 0 && !S_ISREG(target.st_mode) && !S_ISDIR(target.st_mode)) {
    const int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0 || !WriteAll(fd, bytes)) {
      reason = std::strerror(errno);
      if (fd >= 0) close(fd);
      return -1;
    }
    return fd;
  }
  std::string name = FolderOf(path) + ".entrybox-XXXXXX";
  std::vector<char> temp(name.begin(), name.end());
  temp.push_back('\0');
  const int fd = mkostemp(temp.data(), O_APPEND | O_CLOEXEC);
  if (fd < 0) {
    reason = std::strerror(errno);
    return -1;
  }
  const mode_t mask = umask(0);
  umask(mask);
  if (!WriteAll(fd, bytes) || fchmod(fd, 0666 & ~mask) != 0 ||
      std::rename(temp.data(), path.c_str()) != 0) {
    reason = std::strerror(errno);
    close(fd);
    unlink(temp.data());
    return -1;
  }
  return fd;
}

bool MakeFolderFor(const std::string& path, std::string& reason) {
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  if (folder.empty()) return true;
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (!error) return true;
  reason = "cannot make folder '" + folder.string() + "': " + error.message();
  return false;
}
