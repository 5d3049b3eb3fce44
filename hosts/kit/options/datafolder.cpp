// Choosing the folder the DOS machine starts in, and entering it.
#include "hosts/kit/options/datafolder.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <system_error>

#include "hosts/kit/system/filenames.h"
#include "hosts/kit/system/process.h"
#include "platform/port.h"

#ifndef ENTRYBOX_DATA_FROM_BIN
#error "ENTRYBOX_DATA_FROM_BIN comes from the build: the data folder relative to the programs'"
#endif

namespace fs = std::filesystem;

namespace {

// How many of the data files Folder holds.
size_t Held(const fs::path& folder) {
  size_t held = 0;
  for (const char* name : kDataFiles) {
    std::error_code error;
    if (fs::is_regular_file(folder / name, error)) ++held;
  }
  return held;
}

// Why the data files cannot be looked for in Folder, or "" when they can: it is not there, is
// no folder, or the system refuses a look (no permission, a loop of symbolic links).
std::string Trouble(const fs::path& folder) {
  std::error_code error;
  const fs::file_status status = fs::status(folder, error);
  if (status.type() == fs::file_type::not_found) return "no such folder";
  if (error) return error.message();
  if (!fs::is_directory(status)) return "not a folder";
  for (const char* name : kDataFiles) {
    if (fs::status(folder / name, error).type() == fs::file_type::not_found) continue;
    if (error) return error.message();
  }
  return "";
}

fs::path Normal(const fs::path& folder, const fs::path& base) {
  return (folder.is_absolute() ? folder : base / folder).lexically_normal();
}

}  // namespace

DataFolder ChooseDataFolder(const DataPlaces& places) {
  DataFolder chosen;
  // Each folder is named once among those tried (the executable's may be the current one).
  const auto look = [&](const fs::path& folder) {
    const fs::path normal = Normal(folder, places.current);
    if (std::find(chosen.tried.begin(), chosen.tried.end(), normal) == chosen.tried.end()) {
      chosen.tried.push_back(normal);
      chosen.trouble.push_back(Trouble(normal));
    }
    return Held(normal);
  };
  const auto take = [&](const fs::path& folder) {
    chosen.folder = Normal(folder, places.current);
    chosen.current = chosen.folder == Normal(places.current, places.current);
    for (const char* name : kDataFiles) {
      std::error_code error;
      if (!fs::is_regular_file(chosen.folder / name, error)) chosen.missing.push_back(name);
    }
    return chosen;
  };
  const fs::path named = places.option.empty() ? places.environment : places.option;
  if (!named.empty()) {
    look(named);
    return take(named);
  }
  if (look(places.current) > 0) return take(places.current);
  if (!places.executable.empty()) {
    if (look(places.executable) == kDataFiles.size()) return take(places.executable);
    const fs::path installed = places.executable / ENTRYBOX_DATA_FROM_BIN;
    if (look(installed) > 0) return take(installed);
  }
  return take(places.current);
}

std::string MissingDataLine(const DataFolder& folder) {
  if (folder.missing.empty()) return "";
  std::string line;
  for (size_t i = 0; i < folder.missing.size(); ++i) line += (i ? " and " : "") + folder.missing[i];
  line += " not found in: ";
  for (size_t i = 0; i < folder.tried.size(); ++i) {
    if (i) line += ", ";
    line += PathText(folder.tried[i]);
    if (i < folder.trouble.size() && !folder.trouble[i].empty()) {
      line += " (" + folder.trouble[i] + ")";
    }
  }
  return line;
}

DataFolder EnterDataFolder(const std::string& program, const std::string& option) {
  DataPlaces places;
  places.option = FilePath(option);
  if (const std::optional<std::string> value = EnvironmentVariable(kDataFolderVariable)) {
    places.environment = FilePath(*value);
  }
  std::error_code error;
  places.current = fs::current_path(error);
  places.executable = ExecutableFolder();
  const DataFolder chosen = ChooseDataFolder(places);
  // The program reads its relative names as they are when it starts where the host is.
  SetDosDirectory(chosen.current ? std::string() : PathText(chosen.folder));
  const std::string line = MissingDataLine(chosen);
  if (!line.empty()) std::fprintf(stderr, "%s: %s\n", program.c_str(), line.c_str());
  return chosen;
}

Option DataFolderOption(std::string& dir) {
  return {"--dir", "DIR",
          "start the program in DIR, where it reads EGAVGA.BGI and LITT.CHR; without it: "
          "$ENTRYBOX_DIR, else the current directory if it holds either file, else the "
          "program's own folder if it holds both, else ../share/entrybox from there, else the "
          "current directory",
          StoreName(dir, "--dir needs a folder name")};
}
