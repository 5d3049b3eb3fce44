// File names on Windows: UTF-16, converted from and to UTF-8 by the system's own conversion.
#include <windows.h>

#include "hosts/kit/system/filenames.h"

std::filesystem::path FilePath(std::string_view name) {
  // The conversion fails on a length of zero, so an empty name is answered here.
  if (name.empty()) return {};
  const int size = static_cast<int>(name.size());
  // The first call, given no buffer, only counts the UTF-16 units; the second fills them. The
  // explicit length lets Name lack a terminating null and keeps one out of the count.
  std::wstring wide(static_cast<size_t>(MultiByteToWideChar(CP_UTF8, 0, name.data(), size, nullptr, 0)),
                    L'\0');
  MultiByteToWideChar(CP_UTF8, 0, name.data(), size, wide.data(), static_cast<int>(wide.size()));
  return std::filesystem::path(std::move(wide));
}

std::string PathText(const std::filesystem::path& path) {
  const std::wstring& wide = path.native();
  if (wide.empty()) return {};
  const int size = static_cast<int>(wide.size());
  std::string text(
      static_cast<size_t>(WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr)),
      '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, text.data(), static_cast<int>(text.size()),
                      nullptr, nullptr);
  return text;
}

bool SameName(const std::filesystem::path& a, const std::filesystem::path& b) {
  // A length of -1 reads up to the null; TRUE ignores case, by the system's own table and not a
  // locale's.
  return CompareStringOrdinal(a.c_str(), -1, b.c_str(), -1, TRUE) == CSTR_EQUAL;
}
