// Atomic output files: the bytes written to a file with no name yet (O_TMPFILE) or to a hidden
// temporary file beside the target, then put in place over it (hosts/kit/system/files.h says
// how each system does that); pipes and devices written in place without waiting for a reader;
// and the folders a new file goes into.
#include "hosts/kit/output/atomicfile.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "hosts/kit/output/leftovers.h"
#include "hosts/kit/system/filenames.h"
#include "hosts/kit/system/files.h"

namespace {

// The folder part of Path, ready for a file's name to follow ("" for a bare file name; on
// Windows a drive's "C:" as it is).
std::string FolderOf(const std::string& path) {
  const std::filesystem::path folder = FilePath(path).parent_path();
  return folder.empty() ? std::string() : PathText(folder / "");
}

// Bytes gathered before a write.
constexpr size_t kBufferBytes = 65536;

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
  if (!path.empty() && !FilePath(path).has_filename()) {
    reason = "the name ends with '" + path.substr(path.size() - 1) +
             "', so it names a folder, not a file";
    return false;
  }
  // A target that exists and is no regular file (a terminal, a pipe, /dev/null, NUL) is
  // written in place: replacing it would turn a device into a file.
  const PathKind kind = KindOf(path);
  if (kind == PathKind::kFolder) {
    reason = std::strerror(EISDIR);
    return false;
  }
  if (kind == PathKind::kOther) {
    fd_ = OpenInPlace(path, reason);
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
  fd_ = MakeTemporary(FolderOf(path), temp_);
  if (fd_ < 0) {
    reason = std::strerror(errno);
    return false;
  }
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
  // A new file gets what any file made here would get (an unnamed file was made with it).
  if (Flush() && !temp_.empty() && !FinishTemporary(fd_)) error_ = errno;
  return true;
}

void AtomicFile::Link() {
  if (error_ != 0 || !unnamed_) return;
  // A name of this process's own beside the target, then put in place like any temporary
  // file: a link cannot replace a file that is there.
  static unsigned counter = 0;
  for (int tries = 0; tries < 100; ++tries) {
    const std::string name =
        FolderOf(path_) + ".entrybox-" + std::to_string(getpid()) + "-" + std::to_string(++counter);
    if (NameUnnamed(fd_, name)) {
      temp_ = name;
      note_ = NoteTemporary(temp_);
      unnamed_ = false;
      return;
    }
    if (errno != EEXIST) break;
  }
  error_ = errno;
}

void AtomicFile::Place(bool append) {
  Link();
  if (error_ != 0) return;
  if (temp_.empty()) {
    // Written in place: only a device or a pipe's descriptor to close.
    if (!append) {
      if (close(fd_) != 0) error_ = errno;
      fd_ = -1;
    }
    return;
  }
  if (!PlaceTemporary(fd_, temp_, path_, append)) error_ = errno;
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
  Place(false);
  if (Failed(reason)) return false;
  Placed();
  return true;
}

int AtomicFile::CommitForAppending(std::string& reason) {
  if (!Finish(reason)) return -1;
  Place(true);
  if (Failed(reason)) return -1;
  Placed();
  const int fd = fd_;
  fd_ = -1;
  return fd;
}

void AtomicFile::Abandon() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  if (!temp_.empty()) RemoveFile(temp_.c_str());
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
  const std::filesystem::path folder = FilePath(path).parent_path();
  if (folder.empty()) return true;
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (!error) return true;
  reason = "cannot make folder '" + PathText(folder) + "': " + error.message();
  return false;
}
