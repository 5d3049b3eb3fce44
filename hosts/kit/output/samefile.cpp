// Two paths compared as the files they name.
#include "hosts/kit/output/samefile.h"

#include <filesystem>
#include <optional>
#include <system_error>

#include "hosts/kit/system/filenames.h"
#include "hosts/kit/system/files.h"

namespace fs = std::filesystem;

namespace {

// Where Path would be made: absolute, with the links of the part that exists followed; empty
// when it cannot be told.
fs::path Place(const std::string& path) {
  std::error_code error;
  const fs::path place = fs::weakly_canonical(fs::absolute(FilePath(path), error), error);
  return error ? fs::path() : place.lexically_normal();
}

}  // namespace

bool SameFile(const std::string& a, const std::string& b) {
  const std::optional<FileIdentity> first = IdentityOf(a), second = IdentityOf(b);
  if (first.has_value() != second.has_value()) return false;
  if (first) {
    return first->device == second->device && first->file == second->file && !first->character;
  }
  const fs::path place = Place(a);
  return !place.empty() && SameName(place, Place(b));
}
