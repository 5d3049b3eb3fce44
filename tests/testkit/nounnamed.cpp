// A library the runner's tests preload to take unnamed files away, as a file system without
// them does (Linux's O_TMPFILE; overlay file systems before Linux 6.6, network ones): every
// open that asks for one fails with EOPNOTSUPP, and every other goes to the C library.
#include <dlfcn.h>
#include <fcntl.h>

#include <cerrno>
#include <cstdarg>

namespace {

using Open = int (*)(const char*, int, ...);

int Forward(const char* name, const char* path, int flags, mode_t mode) {
#ifdef O_TMPFILE
  if ((flags & O_TMPFILE) == O_TMPFILE) {
    errno = EOPNOTSUPP;
    return -1;
  }
#endif
  const Open real = reinterpret_cast<Open>(dlsym(RTLD_NEXT, name));
  return real(path, flags, mode);
}

mode_t ModeOf(int flags, va_list& rest) {
  return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? va_arg(rest, mode_t) : 0;
}

}  // namespace

extern "C" int open(const char* path, int flags, ...) {
  va_list rest;
  va_start(rest, flags);
  const mode_t mode = ModeOf(flags, rest);
  va_end(rest);
  return Forward("open", path, flags, mode);
}

extern "C" int open64(const char* path, int flags, ...) {
  va_list rest;
  va_start(rest, flags);
  const mode_t mode = ModeOf(flags, rest);
  va_end(rest);
  return Forward("open64", path, flags, mode);
}
