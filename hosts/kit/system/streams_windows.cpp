// The standard streams and scratch files on Windows.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "hosts/kit/system/errno_windows.h"
#include "hosts/kit/system/streams.h"

namespace {

bool Valid(HANDLE handle) {
  return handle != nullptr && handle != INVALID_HANDLE_VALUE;
}

// Whether Handle is a console's (GetConsoleMode answers only for one).
bool IsConsole(HANDLE handle) {
  DWORD mode = 0;
  return Valid(handle) && GetConsoleMode(handle, &mode);
}

// The console's output code page from before, given back at exit: the console outlives us.
UINT consoleCodePage = 0;

void GiveBackCodePage() {
  SetConsoleOutputCP(consoleCodePage);
}

// The C library's descriptor for Handle, not inherited (closed when it cannot have one).
int Descriptor(HANDLE handle, int flags) {
  SetHandleInformation(handle, HANDLE_FLAG_INHERIT, 0);
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), flags | _O_BINARY);
  if (fd < 0) {
    CloseHandle(handle);
    errno = EMFILE;
  }
  return fd;
}

}  // namespace

void StandardStreamsAsBytes() {
  for (std::FILE* stream : {stdin, stdout, stderr}) _setmode(_fileno(stream), _O_BINARY);
  if (IsConsole(GetStdHandle(STD_OUTPUT_HANDLE)) || IsConsole(GetStdHandle(STD_ERROR_HANDLE))) {
    consoleCodePage = GetConsoleOutputCP();
    if (consoleCodePage != CP_UTF8 && SetConsoleOutputCP(CP_UTF8)) std::atexit(GiveBackCodePage);
  }
}

bool StandardInputIsTerminal() {
  return IsConsole(GetStdHandle(STD_INPUT_HANDLE));
}

const char* const kNullDevice = "NUL";

int OpenNullDevice() {
  const HANDLE handle = CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, 0, nullptr);
  if (!Valid(handle)) {
    TakeLastError();
    return -1;
  }
  return Descriptor(handle, _O_WRONLY);
}

int OpenScratchFile() {
  // GetTempFileNameW makes a file of a name no other has; it is opened again to go when closed
  // (by the system, also when the process is ended from outside).
  wchar_t folder[MAX_PATH + 1], name[MAX_PATH + 1];
  const DWORD length = GetTempPathW(MAX_PATH + 1, folder);
  if (length == 0 || length > MAX_PATH || GetTempFileNameW(folder, L"ebx", 0, name) == 0) {
    TakeLastError();
    return -1;
  }
  const HANDLE handle = CreateFileW(
      name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (!Valid(handle)) {
    TakeLastError();
    const int error = errno;
    DeleteFileW(name);
    errno = error;
    return -1;
  }
  return Descriptor(handle, _O_RDWR);
}

int DuplicateAside(int fd) {
  // The lowest free number may be one of the standard streams' when they are not open: those
  // are held until one above them comes.
  std::vector<int> low;
  int copy = _dup(fd);
  while (copy >= 0 && copy <= 2) {
    low.push_back(copy);
    copy = _dup(fd);
  }
  const int error = errno;
  for (const int held : low) _close(held);
  if (copy < 0) {
    errno = error;
    return -1;
  }
  SetHandleInformation(reinterpret_cast<HANDLE>(_get_osfhandle(copy)), HANDLE_FLAG_INHERIT, 0);
  return copy;
}

bool ReachTextScreen() {
  const DWORD kinds[] = {STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
  if (Valid(GetStdHandle(kinds[0])) && Valid(GetStdHandle(kinds[1]))) return true;
  if (!AttachConsole(ATTACH_PARENT_PROCESS)) return false;
  // The console's output for each stream that has nothing, and the C library's descriptor of
  // that stream on it.
  for (int stream = 1; stream <= 2; ++stream) {
    if (Valid(GetStdHandle(kinds[stream - 1]))) continue;
    const HANDLE console =
        CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    if (!Valid(console)) return false;
    SetStdHandle(kinds[stream - 1], console);
    HANDLE own = nullptr;
    DuplicateHandle(GetCurrentProcess(), console, GetCurrentProcess(), &own, 0, FALSE,
                    DUPLICATE_SAME_ACCESS);
    const int fd = Descriptor(own, _O_WRONLY);
    if (fd < 0 || _dup2(fd, stream) != 0) return false;
    _close(fd);
  }
  return true;
}
