// Atomic output files: mkstemp beside the target, write everything, rename; and the folders
// a new file goes into.
#include "hosts/kit/output/atomicfile.h"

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

// Bytes gathered before a write.
constexpr size_t kBufferBytes = 65536;

}  // namespace

bool WriteAll(int fd, std::span<const uint8_t> bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t wrote = write(fd, bytes.data() + done, bytes.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) {
      if (wrote == 0) errno = ENOSPC;
      return false;
    }
    done += static_cast<size_t>(wrote);
  }
  return true;
}

AtomicFile::~AtomicFile() {
  Abandon();
}

bool AtomicFile::Open(const std::string& path, std::string& reason) {
  Abandon();
  path_ = path;
  error_ = 0;
  // A target that exists and is no regular file (a terminal, a pipe, /dev/null) is written in
  // place: replacing it would turn a device into a file.
  struct stat target {};
  if (stat(path.c_str(), &target) == 0 && !S_ISREG(target.st_mode) && !S_ISDIR(target.st_mode)) {
    fd_ = open(path.c_str(), O_WRONLY | O_CLOEXEC);
  } else {
    std::string name = FolderOf(path) + ".entrybox-XXXXXX";
    std::vector<char> temp(name.begin(), name.end());
    temp.push_back('\0');
    fd_ = mkostemp(temp.data(), O_CLOEXEC);
    if (fd_ >= 0) temp_ = temp.data();
  }
  if (fd_ < 0) {
    reason = std::strerror(errno);
    return false;
  }
  return true;
}

void AtomicFile::Write(std::span<const uint8_t> bytes) {
  if (fd_ < 0 || error_ != 0) return;
  if (buffer_.empty() && bytes.size() >= kBufferBytes) {
    if (!WriteAll(fd_, bytes)) error_ = errno;
    return;
  }
  buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
  if (buffer_.size() >= kBufferBytes) Flush();
}

bool AtomicFile::Flush() {
  if (error_ == 0 && !WriteAll(fd_, buffer_)) error_ = errno;
  buffer_.clear();
  return error_ == 0;
}

bool AtomicFile::Finish(std::string& reason) {
  if (fd_ < 0) {
    reason = std::strerror(EBADF);
    return false;
  }
  if (Flush() && !temp_.empty()) {
    // A new file gets the permissions any file made here would get (mkstemp makes it 0600).
    const mode_t mask = umask(0);
    umask(mask);
    if (fchmod(fd_, 0666 & ~mask) != 0) error_ = errno;
  }
  return true;
}

void AtomicFile::Rename() {
  if (error_ == 0 && !temp_.empty() && std::rename(temp_.c_str(), path_.c_str()) != 0) {
    error_ = errno;
  }
}

bool AtomicFile::Failed(std::string& reason) {
  if (error_ == 0) return false;
  reason = std::strerror(error_);
  Abandon();
  return true;
}

bool AtomicFile::Commit(std::string& reason) {
  if (!Finish(reason)) return false;
  if (close(fd_) != 0 && error_ == 0) error_ = errno;
  fd_ = -1;
  Rename();
  if (Failed(reason)) return false;
  temp_.clear();
  return true;
}

int AtomicFile::CommitForAppending(std::string& reason) {
  if (!Finish(reason)) return -1;
  const int flags = fcntl(fd_, F_GETFL);
  if (error_ == 0 && (flags < 0 || fcntl(fd_, F_SETFL, flags | O_APPEND) != 0)) error_ = errno;
  Rename();
  if (Failed(reason)) return -1;
  temp_.clear();
  const int fd = fd_;
  fd_ = -1;
  return fd;
}

void AtomicFile::Abandon() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  if (!temp_.empty()) unlink(temp_.c_str());
  temp_.clear();
  buffer_.clear();
}

bool WriteFileAtomically(const std::string& path, std::span<const uint8_t> bytes,
                         std::string& reason) {
  AtomicFile file;
  if (!file.Open(path, reason)) return false;
  file.Write(bytes);
  return file.Commit(reason);
}

int CreateFileForAppending(const std::string& path, std::span<const uint8_t> bytes,
                           std::string& reason) {
  AtomicFile file;
  if (!file.Open(path, reason)) return -1;
  file.Write(bytes);
  return file.CommitForAppending(reason);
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
