// The file calls on POSIX.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "hosts/kit/system/files.h"

int OpenToRead(const std::string& name) {
  const int fd = open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat info {};
  // Opening a folder for reading succeeds on POSIX, so it is caught afterwards; errno is set after
  // close, which could change it.
  if (fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
    close(fd);
    errno = EISDIR;
    return -1;
  }
  return fd;
}

PathKind KindOf(const std::string& name) {
  struct stat info {};
  if (stat(name.c_str(), &info) != 0) return PathKind::kNone;
  if (S_ISREG(info.st_mode)) return PathKind::kFile;
  return S_ISDIR(info.st_mode) ? PathKind::kFolder : PathKind::kOther;
}

int OpenInPlace(const std::string& name, std::string& reason) {
  // With O_NONBLOCK a pipe without a reader fails with ENXIO instead of waiting; O_NOCTTY stops a
  // terminal from becoming the process's controlling one.
  const int fd = open(name.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    struct stat info {};
    // A device can give ENXIO too, so the name must also prove to be a pipe.
    reason = errno == ENXIO && stat(name.c_str(), &info) == 0 && S_ISFIFO(info.st_mode)
                 ? kNoReader
                 : std::strerror(errno);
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

int MakeTemporary(const std::string& folder, std::string& name) {
  std::string pattern = folder + ".entrybox-XXXXXX";
  // mkostemp writes the chosen characters over the six X's, so it needs a writable buffer that
  // ends in a null.
  std::vector<char> temp(pattern.begin(), pattern.end());
  temp.push_back('\0');
  const int fd = mkostemp(temp.data(), O_CLOEXEC);
  if (fd >= 0) name = temp.data();
  return fd;
}

int OpenUnnamed(const std::string& folder) {
#ifdef O_TMPFILE
  const int fd =
      open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  if (fd < 0) return -1;
  // It is linked in through /proc, which a system may lack.
  const std::string link = "/proc/self/fd/" + std::to_string(fd);
  if (access(link.c_str(), F_OK) == 0) return fd;
  close(fd);
#else
  (void)folder;
#endif
  errno = EOPNOTSUPP;
  return -1;
}

bool NameUnnamed(int fd, const std::string& name) {
  const std::string proc = "/proc/self/fd/" + std::to_string(fd);
  // The /proc entry is a symbolic link; without AT_SYMLINK_FOLLOW the call would try to link that
  // entry and not the open file.
  return linkat(AT_FDCWD, proc.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

bool FinishTemporary(int fd) {
  // The umask can only be read by setting it, so it is put back at once. A mask of 022 leaves
  // 0644.
  const mode_t mask = umask(0);
  umask(mask);
  return fchmod(fd, 0666 & ~mask) == 0;
}

bool PlaceTemporary(int& fd, const std::string& temp, const std::string& target, bool append) {
  if (append) {
    // Append mode is set before the rename, so a failure here leaves Target untouched.
    const int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || fcntl(fd, F_SETFL, flags | O_APPEND) != 0) return false;
  }
  if (std::rename(temp.c_str(), target.c_str()) != 0) return false;
  if (append) return true;
  const int closing = fd;
  // The caller's Fd is cleared before the close, so even when that reports an error the number is
  // not closed twice.
  fd = -1;
  return close(closing) == 0;
}

bool RemoveFile(const char* name) {
  return unlink(name) == 0;
}

bool SyncFile(int fd) {
  return fdatasync(fd) == 0;
}

std::optional<FileIdentity> IdentityOf(const std::string& name) {
  struct stat info {};
  if (stat(name.c_str(), &info) != 0) return std::nullopt;
  return FileIdentity{static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino),
                      S_ISCHR(info.st_mode)};
}
