// Two paths compared as the files they name.
#include "hosts/kit/output/samefile.h"

#include <sys/stat.h>

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// Where Path would be made: absolute, with the links of the part that exists followed; empty
// when it cannot be told.
fs::path Place(const std::string& path) {
  std::error_code error;
  const fs::path place = fs::weakly_canonical(fs::absolute(path, error), error);
  return error ? fs::path() : place.lexically_normal();
}

}  // namespace

bool SameFile(const std::string& a, const std::string& b) {
  struct stat first {
  }, second{};
  const bool hasFirst = stat(a.c_str(), &first) == 0, hasSecond = stat(b.c_str(), &second) == 0;
  if (hasFirst != hasSecond) return false;
  if (hasFirst) {
    return first.st_dev == second.st_dev && first.st_ino == second.st_ino &&
           !S_ISCHR(first.st_mode);
  }
  const fs::path place = Place(a);
  return !place.empty() && place == Place(b);
}
