// Atomic output files: the bytes written to a file with no name yet (O_TMPFILE) or to a hidden
// temporary file beside the target, then put in place with rename; pipes and devices written in
// place without waiting for a reader; and the folders a new file goes into.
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

#include "hosts/kit/output/leftovers.h"

namespace {

// The folder part of Path with its slash ("" for a bare file name).
std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Bytes gathered before a write.
constexpr size_t kBufferBytes = 65536;

// What a target that is no file is told with: a pipe without a reader would make the open wait
// for one, so it is opened without waiting, and refused when nothing reads it.
constexpr const char* kNoReader = "it is a pipe that nothing reads from";

// Opens the existing non-regular Path (a pipe, a terminal, a device) to be written in place:
// without waiting for a pipe's reader, then for blocking writes, as to any file; -1 with Reason.
int OpenInPlace(const std::string& path, const struct stat& target, std::string& reason) {
  const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    reason = errno == ENXIO && S_ISFIFO(target.st_mode) ? kNoReader : std::strerror(errno);
    return -1;
  }
  const int flags = fcntl(fd, F_GETFL);
  if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    reason = std::strerror(errno);
    close(fd);
    return -1;
  }
  return fd;
}

// A file with no name in Folder ("" for the current one), to be linked in when it is whole, so
// that nothing is left however the process ends; -1 where the file system or the system cannot
// do that (no O_TMPFILE, or no /proc to link it through), and then errno says whether the folder
// itself is at fault (ENOENT, ENOTDIR, EACCES, ...) rather than the system.
int OpenUnnamed(const std::string& folder) {
#ifdef O_TMPFILE
  const int fd =
      open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  if (fd < 0) return -1;
  const std::string link = "/proc/self/fd/" + std::to_string(fd);
  if (access(link.c_str(), F_OK) == 0) return fd;
  close(fd);
  errno = EOPNOTSUPP;
#else
  (void)folder;
  errno = EOPNOTSUPP;
#endif
  return -1;
}

// Whether an OpenUnnamed that failed with Error leaves the named temporary file to try.
bool SystemCannotUnname(int error) {
  return error == EOPNOTSUPP || error == EISDIR || error == EINVAL;
}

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
  if (!path.empty() && path.back() == '/') {
    reason = "the name ends with '/', so it names a folder, not a file";
    return false;
  }
  // A target that exists and is no regular file (a terminal, a pipe, /dev/null) is written in
  // place: replacing it would turn a device into a file.
  struct stat target {};
  const bool exists = stat(path.c_str(), &target) == 0;
  if (exists && S_ISDIR(target.st_mode)) {
    reason = std::strerror(EISDIR);
    return false;
  }
  if (exists && !S_ISREG(target.st_mode)) {
    fd_ = OpenInPlace(path, target, reason);
    return fd_ >= 0;
  }
  fd_ = OpenUnnamed(FolderOf(path));
  if (fd_ >= 0) {
    unnamed_ = true;
    return true;
  }
  if (!SystemCannotUnname(errno)) {
    reason = std::strerror(errno);
    return false;
  }
  std::string name = FolderOf(path) + ".entrybox-XXXXXX";
  std::vector<char> temp(name.begin(), name.end());
  temp.push_back('\0');
  fd_ = mkostemp(temp.data(), O_CLOEXEC);
  if (fd_ < 0) {
    reason = std::strerror(errno);
    return false;
  }
  temp_ = temp.data();
  note_ = NoteTemporary(temp_);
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
    // A new file gets the permissions any file made here would get (mkstemp makes it 0600; an
    // unnamed file was made with them).
    const mode_t mask = umask(0);
    umask(mask);
    if (fchmod(fd_, 0666 & ~mask) != 0) error_ = errno;
  }
  return true;
}

void AtomicFile::Link() {
  if (error_ != 0 || !unnamed_) return;
  // A name of this process's own beside the target, then renamed over it like any temporary
  // file: a link cannot replace a file that is there.
  static unsigned counter = 0;
  const std::string proc = "/proc/self/fd/" + std::to_string(fd_);
  for (int tries = 0; tries < 100; ++tries) {
    const std::string name =
        FolderOf(path_) + ".entrybox-" + std::to_string(getpid()) + "-" + std::to_string(++counter);
    if (linkat(AT_FDCWD, proc.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      temp_ = name;
      note_ = NoteTemporary(temp_);
      unnamed_ = false;
      return;
    }
    if (errno != EEXIST) break;
  }
  error_ = errno;
}

void AtomicFile::Rename() {
  Link();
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

void AtomicFile::Placed() {
  temp_.clear();
  ForgetTemporary(note_);
  note_ = -1;
}

bool AtomicFile::Commit(std::string& reason) {
  if (!Finish(reason)) return false;
  // The name comes before the close: an unnamed file is linked in through its descriptor.
  Rename();
  if (close(fd_) != 0 && error_ == 0) error_ = errno;
  fd_ = -1;
  if (Failed(reason)) return false;
  Placed();
  return true;
}

int AtomicFile::CommitForAppending(std::string& reason) {
  if (!Finish(reason)) return -1;
  const int flags = fcntl(fd_, F_GETFL);
  if (error_ == 0 && (flags < 0 || fcntl(fd_, F_SETFL, flags | O_APPEND) != 0)) error_ = errno;
  Rename();
  if (Failed(reason)) return -1;
  Placed();
  const int fd = fd_;
  fd_ = -1;
  return fd;
}

void AtomicFile::Abandon() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  if (!temp_.empty()) unlink(temp_.c_str());
  ForgetTemporary(note_);
  note_ = -1;
  temp_.clear();
  unnamed_ = false;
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
