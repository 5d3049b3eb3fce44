// The host's files on Windows: the UTF-8 name made wide, the file opened in binary and read
// with the system's own calls.
#include <windows.h>

#include "platform/hostfile.h"

std::optional<std::vector<uint8_t>> ReadHostFile(const std::string& path, size_t maxBytes) {
  const int size = static_cast<int>(path.size());
  std::wstring name(static_cast<size_t>(MultiByteToWideChar(CP_UTF8, 0, path.data(), size, nullptr, 0)),
                    L'\0');
  MultiByteToWideChar(CP_UTF8, 0, path.data(), size, name.data(), static_cast<int>(name.size()));
  // A folder does not open without FILE_FLAG_BACKUP_SEMANTICS; a device or pipe opens, but is
  // no disk file.
  const HANDLE file =
      CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (name.empty() || file == INVALID_HANDLE_VALUE) return std::nullopt;
  std::optional<std::vector<uint8_t>> bytes;
  if (GetFileType(file) == FILE_TYPE_DISK) {
    bytes.emplace();
    uint8_t buffer[4096];
    for (DWORD got = 0;;) {
      if (!ReadFile(file, buffer, sizeof buffer, &got, nullptr)) {
        bytes.reset();
        break;
      }
      if (got == 0) break;
      bytes->insert(bytes->end(), buffer, buffer + got);
      if (bytes->size() > maxBytes) {
        bytes->clear();
        break;
      }
    }
  }
  CloseHandle(file);
  return bytes;
}

bool IsHostSeparator(char c) {
  return c == '/' || c == '\\';
}

bool IsRootedHostPath(const std::string& name) {
  const bool drive = name.size() >= 2 && name[1] == ':' &&
                     ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'));
  return (!name.empty() && IsHostSeparator(name[0])) || drive;
}
