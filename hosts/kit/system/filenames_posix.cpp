// File names on POSIX: a name is its bytes, whatever they are.
#include "hosts/kit/system/filenames.h"

std::filesystem::path FilePath(std::string_view name) {
  return std::filesystem::path(std::string(name));
}

std::string PathText(const std::filesystem::path& path) {
  return path.string();
}

bool SameName(const std::filesystem::path& a, const std::filesystem::path& b) {
  return a == b;
}
