// The program's disk in the page: its data files, read-only, as the files of its current
// directory, and the four calls the C library makes on them (open, fstat, readv, close), each
// answering as the system would: a result, or minus an errno. The page carries no file system
// of emscripten's; page.js hands these calls to the disk. Host-neutral C++, tested natively.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>
#include <sys/uio.h>

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

class PageDisk {
 public:
  // The first descriptor Open gives (the standard streams have those below), the most files
  // the disk holds and the most descriptors open at once.
  static constexpr int kFirstDescriptor = 3;
  static constexpr size_t kMostFiles = 4;
  static constexpr size_t kMostOpen = 4;

  // Puts the file Name on the disk, its contents the Bytes (both stay where they are, and
  // another file of that name goes); false when the disk holds kMostFiles already.
  bool Add(std::string_view name, std::span<const unsigned char> bytes);
  // Takes the file Name off the disk, if it is there; an open descriptor of it stays readable.
  void Remove(std::string_view name);

  // A descriptor of the file at Path, opened for reading: Path is a file's name, as it is or
  // after "/" or "./". -ENOENT when no file of the disk has that path, -EROFS when Flags ask for
  // writing, -EMFILE when kMostOpen descriptors are open.
  int Open(std::string_view path, int flags);
  // Fills Info for the open file Fd: a regular file of its size, readable by everyone, the rest
  // zero. 0, or -EBADF when Fd is not open.
  int Stat(int fd, struct stat& info) const;
  // Reads the open file Fd from where the last read ended into Buffers in turn: the count of
  // bytes read, 0 at the end of the file, or -EBADF when Fd is not open.
  ssize_t Read(int fd, std::span<const iovec> buffers);
  // Closes Fd: 0, or -EBADF when it is not open.
  int Close(int fd);

 private:
  struct File {
    std::string_view name;  // empty: no file
    std::span<const unsigned char> bytes;
  };
  struct Opened {
    std::span<const unsigned char> bytes;
    size_t at = 0;  // the next byte to read
    bool open = false;
  };
  // The open file Fd; null when Fd is not open.
  Opened* Find(int fd);
  const Opened* Find(int fd) const;
  File* Named(std::string_view name);

  std::array<File, kMostFiles> files_{};
  std::array<Opened, kMostOpen> open_{};  // by descriptor, from kFirstDescriptor on
};
