// The program's disk in the page: a few read-only files and their descriptors.
#include "hosts/web/pagedisk.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

bool PageDisk::Add(std::string_view name, std::span<const unsigned char> bytes) {
  // Removing the old entry first frees its slot, so a file can be replaced even when the disk is
  // full.
  Remove(name);
  // A free slot is one whose name is empty, so looking up the empty name finds it; hence no file
  // may have an empty name.
  File* free = Named({});
  if (name.empty() || !free) return false;
  *free = {name, bytes};
  return true;
}

void PageDisk::Remove(std::string_view name) {
  if (File* file = name.empty() ? nullptr : Named(name)) *file = {};
}

int PageDisk::Open(std::string_view path, int flags) {
  if (path.starts_with("./")) {
    path.remove_prefix(2);
  } else if (path.starts_with('/')) {
    path.remove_prefix(1);
  }
  // Without the empty check, "/" or "./" would match a free slot and open as an empty file.
  const File* file = path.empty() ? nullptr : Named(path);
  if (!file) return -ENOENT;
  if ((flags & O_ACCMODE) != O_RDONLY) return -EROFS;
  // The lowest free slot is taken, so a closed descriptor's number is given out again.
  const auto slot =
      std::find_if(open_.begin(), open_.end(), [](const Opened& o) { return !o.open; });
  if (slot == open_.end()) return -EMFILE;
  *slot = {file->bytes, 0, true};
  return kFirstDescriptor + static_cast<int>(slot - open_.begin());
}

int PageDisk::Stat(int fd, struct stat& info) const {
  const Opened* file = Find(fd);
  if (!file) return -EBADF;
  std::memset(&info, 0, sizeof info);
  info.st_mode = S_IFREG | S_IRUSR | S_IRGRP | S_IROTH;
  info.st_nlink = 1;
  info.st_size = static_cast<off_t>(file->bytes.size());
  return 0;
}

ssize_t PageDisk::Read(int fd, std::span<const iovec> buffers) {
  Opened* file = Find(fd);
  if (!file) return -EBADF;
  ssize_t read = 0;
  for (const iovec& buffer : buffers) {
    // The position never passes the size, so the subtraction cannot wrap. With 10 bytes left,
    // buffers of 4 and 8 get 4 and 6; the short one ends the loop, and the next read gives 0.
    const size_t count = std::min(buffer.iov_len, file->bytes.size() - file->at);
    if (count > 0) std::memcpy(buffer.iov_base, file->bytes.data() + file->at, count);
    file->at += count;
    read += static_cast<ssize_t>(count);
    if (count < buffer.iov_len) break;
  }
  return read;
}

int PageDisk::Close(int fd) {
  Opened* file = Find(fd);
  if (!file) return -EBADF;
  *file = {};
  return 0;
}

const PageDisk::Opened* PageDisk::Find(int fd) const {
  // The lower bound is tested first, so the cast never sees a negative number; descriptors 3 to 6
  // pass.
  if (fd < kFirstDescriptor || static_cast<size_t>(fd - kFirstDescriptor) >= open_.size()) {
    return nullptr;
  }
  const Opened& slot = open_[static_cast<size_t>(fd - kFirstDescriptor)];
  return slot.open ? &slot : nullptr;
}

PageDisk::Opened* PageDisk::Find(int fd) {
  return const_cast<Opened*>(std::as_const(*this).Find(fd));
}

PageDisk::File* PageDisk::Named(std::string_view name) {
  const auto file =
      std::find_if(files_.begin(), files_.end(), [&](const File& f) { return f.name == name; });
  return file == files_.end() ? nullptr : &*file;
}
