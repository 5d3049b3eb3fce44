// Snaps written to their files, inside the snap folder.
#include "hosts/kit/script/snapfile.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "hosts/kit/output/atomicfile.h"
#include "hosts/kit/output/samefile.h"
#include "hosts/kit/system/filenames.h"
#include "hosts/kit/system/files.h"

namespace fs = std::filesystem;

namespace {

// The most links followed in a row, as the system's own limit for a path.
constexpr int kMaxLinks = 40;

// Path with every link in the part of it that exists followed, a link at its end too where it
// points at nothing yet; absolute ("" when it cannot be resolved).
fs::path Resolved(const fs::path& path) {
  std::error_code error;
  fs::path resolved = fs::absolute(path, error);
  // (A path that is not there is no link: its status's error is not one.)
  for (int links = 0; !error; ++links) {
    std::error_code missing;
    if (!fs::is_symlink(fs::symlink_status(resolved, missing))) break;
    if (links == kMaxLinks) return {};
    const fs::path target = fs::read_symlink(resolved, error);
    resolved = target.is_absolute() ? target : resolved.parent_path() / target;
  }
  if (error) return {};
  resolved = fs::weakly_canonical(resolved, error);
  return error ? fs::path() : resolved.lexically_normal();
}

// Whether Path lies inside Folder (both resolved), not being Folder itself.
bool Inside(const fs::path& path, const fs::path& folder) {
  const fs::path relative = path.lexically_relative(folder);
  return !relative.empty() && relative != "." && *relative.begin() != "..";
}

}  // namespace

void SnapFolder::Keep(const std::string& path, const std::string& what) {
  kept_.emplace_back(path, what);
}

SnapFolder::Target SnapFolder::Resolve(const ScriptStep& step) const {
  Target target;
  target.path = folder_.empty() ? step.path : folder_ + "/" + step.path;
  const fs::path folder = Resolved(FilePath(folder_.empty() ? "." : folder_));
  const fs::path file = Resolved(FilePath(target.path));
  if (folder.empty() || file.empty()) {
    target.fault = "snap '" + step.path +
                   "' cannot be followed to its place (a loop of symbolic links, or a folder "
                   "that cannot be looked in)";
    return target;
  }
  if (!Inside(file, folder)) {
    // Outside, a path of the folder's own leads through a link, or names a device (Windows's
    // CON, NUL, COM1, in any folder and with any extension).
    target.fault = "snap '" + step.path +
                   (KindOf(target.path) == PathKind::kOther
                        ? "' names a device, not a file in the snap folder"
                        : "' leads out of the snap folder through a symbolic link");
    return target;
  }
  for (const auto& [path, what] : kept_) {
    if (SameFile(target.path, path)) {
      target.fault = "snap '" + step.path + "' would write over " + what;
      return target;
    }
  }
  return target;
}

bool SnapFolder::Write(const ScriptStep& step, const PalettePng& shot) const {
  const Target target = Resolve(step);
  std::string why = target.fault;
  if (why.empty()) {
    if (MakeFolderFor(target.path, why) && WritePalettePng(target.path, shot, &why)) return true;
    why = "cannot write '" + target.path + "': " + why;
  }
  std::fprintf(stderr, "%s: %s:%d: %s\n", program_.c_str(), script_.c_str(), step.line,
               why.c_str());
  return false;
}
