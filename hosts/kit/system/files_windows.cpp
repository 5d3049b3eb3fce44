// The file calls on Windows: wide names, handles the C library's descriptors wrap
// (_open_osfhandle), binary descriptors, and handles no child inherits.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstring>

#include "hosts/kit/system/errno_windows.h"
#include "hosts/kit/system/files.h"
#include "hosts/kit/system/filenames.h"

namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Opens Name as CreateFileW does, the handle not inherited; INVALID_HANDLE_VALUE with errno.
HANDLE Open(const std::string& name, DWORD access, DWORD share, DWORD disposition, DWORD flags) {
  const HANDLE handle = CreateFileW(FilePath(name).c_str(), access, share, nullptr, disposition,
                                    flags, nullptr);
  if (handle == INVALID_HANDLE_VALUE) TakeLastError();
  return handle;
}

// The C library's descriptor for Handle (closed when it cannot have one); -1 with errno.
int Descriptor(HANDLE handle, int flags) {
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), flags | _O_BINARY);
  if (fd < 0) {
    CloseHandle(handle);
    errno = EMFILE;
  }
  return fd;
}

// Whether the open Handle is a folder.
bool IsFolder(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION info{};
  return GetFileInformationByHandle(handle, &info) &&
         (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// A handle on Name to ask what it is, for no reading or writing (a folder opens too); links
// are followed.
HANDLE Look(const std::string& name) {
  return Open(name, 0, kShareAll, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS);
}

}  // namespace

int OpenToRead(const std::string& name) {
  const HANDLE handle =
      Open(name, GENERIC_READ, kShareAll, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS);
  if (handle == INVALID_HANDLE_VALUE) return -1;
  if (IsFolder(handle)) {
    CloseHandle(handle);
    errno = EISDIR;
    return -1;
  }
  return Descriptor(handle, _O_RDONLY);
}

PathKind KindOf(const std::string& name) {
  const HANDLE handle = Look(name);
  if (handle == INVALID_HANDLE_VALUE) return PathKind::kNone;
  PathKind kind = PathKind::kOther;
  if (GetFileType(handle) == FILE_TYPE_DISK) {
    kind = IsFolder(handle) ? PathKind::kFolder : PathKind::kFile;
  }
  CloseHandle(handle);
  return kind;
}

int OpenInPlace(const std::string& name, std::string& reason) {
  // Opening a pipe never waits on Windows: a pipe whose reader has no instance free, or has
  // gone, refuses at once.
  const HANDLE handle =
      CreateFileW(FilePath(name).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, 0, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    reason = error == ERROR_PIPE_BUSY || error == ERROR_PIPE_NOT_CONNECTED || error == ERROR_NO_DATA
                 ? kNoReader
                 : std::strerror(ErrnoFor(error));
    return -1;
  }
  const int fd = Descriptor(handle, _O_WRONLY);
  if (fd < 0) reason = std::strerror(errno);
  return fd;
}

int MakeTemporary(const std::string& folder, std::string& name) {
  // Six letters and digits that differ from call to call and from process to process (names
  // are the same in any case on Windows); a name that exists is tried again.
  static unsigned counter = 0;
  LARGE_INTEGER now{};
  QueryPerformanceCounter(&now);
  uint64_t seed = (static_cast<uint64_t>(GetCurrentProcessId()) << 32) ^
                  static_cast<uint64_t>(now.QuadPart);
  constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  for (int tries = 0; tries < 100; ++tries) {
    uint64_t bits = (seed + ++counter) * 0x9E3779B97F4A7C15ull;
    std::string candidate = folder + ".entrybox-";
    for (int i = 0; i < 6; ++i, bits /= 36) candidate += kLetters[bits % 36];
    const HANDLE handle = Open(candidate, GENERIC_READ | GENERIC_WRITE,
                               FILE_SHARE_READ | FILE_SHARE_DELETE, CREATE_NEW,
                               FILE_ATTRIBUTE_HIDDEN);
    if (handle != INVALID_HANDLE_VALUE) {
      const int fd = Descriptor(handle, _O_RDWR);
      if (fd >= 0) name = candidate;
      return fd;
    }
    if (errno != EEXIST) return -1;
    seed ^= bits;
  }
  return -1;
}

int OpenUnnamed(const std::string&) {
  errno = EOPNOTSUPP;
  return -1;
}

bool NameUnnamed(int, const std::string&) {
  errno = EOPNOTSUPP;
  return false;
}

bool FinishTemporary(int fd) {
  const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  FILE_BASIC_INFO info{};
  if (!GetFileInformationByHandleEx(handle, FileBasicInfo, &info, sizeof info)) {
    TakeLastError();
    return false;
  }
  info.FileAttributes &= ~static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN);
  if (info.FileAttributes == 0) info.FileAttributes = FILE_ATTRIBUTE_NORMAL;
  if (!SetFileInformationByHandle(handle, FileBasicInfo, &info, sizeof info)) {
    TakeLastError();
    return false;
  }
  return true;
}

bool PlaceTemporary(int& fd, const std::string& temp, const std::string& target, bool append) {
  const int closing = fd;
  fd = -1;
  if (_close(closing) != 0) return false;
  if (!MoveFileExW(FilePath(temp).c_str(), FilePath(target).c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    TakeLastError();
    return false;
  }
  if (!append) return true;
  const HANDLE handle =
      Open(target, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, OPEN_EXISTING, 0);
  if (handle == INVALID_HANDLE_VALUE) return false;
  fd = Descriptor(handle, _O_WRONLY | _O_APPEND);
  return fd >= 0;
}

bool RemoveFile(const char* name) {
  if (DeleteFileW(FilePath(name).c_str())) return true;
  TakeLastError();
  return false;
}

bool SyncFile(int fd) {
  return _commit(fd) == 0;
}

std::optional<FileIdentity> IdentityOf(const std::string& name) {
  const HANDLE handle = Look(name);
  if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
  std::optional<FileIdentity> identity;
  BY_HANDLE_FILE_INFORMATION info{};
  if (GetFileType(handle) == FILE_TYPE_CHAR) {
    identity = FileIdentity{0, 0, true};
  } else if (GetFileInformationByHandle(handle, &info)) {
    identity = FileIdentity{info.dwVolumeSerialNumber,
                            (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow,
                            false};
  }
  CloseHandle(handle);
  return identity;
}
