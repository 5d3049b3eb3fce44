// Where the DOS machine starts: the folder that becomes its current directory, where the
// program finds EGAVGA.BGI and LITT.CHR. In this order: a folder the user names (--dir, or
// ENTRYBOX_DIR); the host's current directory if it holds either file; the executable's own
// folder if it holds both (a build folder, an unpacked archive); the install's data folder
// beside the executable's (../share/entrybox from bin/) if it holds either; else the host's
// current directory as it is, where graphics then fail to start as they would on DOS.
#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "hosts/kit/options/options.h"

// The program's two data files.
constexpr std::array<const char*, 2> kDataFiles = {"EGAVGA.BGI", "LITT.CHR"};

// The environment variable that names the folder when --dir does not.
constexpr const char* kDataFolderVariable = "ENTRYBOX_DIR";

// The --dir option, the same for every host: the folder it names goes into Dir.
Option DataFolderOption(std::string& dir);

// Where to look.
struct DataPlaces {
  std::filesystem::path option;       // --dir; empty when not given
  std::filesystem::path environment;  // ENTRYBOX_DIR; empty when unset or empty
  std::filesystem::path current;      // the host's current directory, absolute
  std::filesystem::path executable;   // the running executable's folder; empty when unknown
};

// The choice.
struct DataFolder {
  std::filesystem::path folder;              // absolute and lexically normal
  bool current = false;                      // folder is the host's current directory
  std::vector<std::filesystem::path> tried;  // the folders looked at, in order
  std::vector<std::string> trouble;          // for each, why it could not be looked in, or ""
  std::vector<std::string> missing;          // the data files the folder lacks
};

// Chooses the folder from Places, looking at the files there now.
DataFolder ChooseDataFolder(const DataPlaces& places);

// The line that tells what is missing ("LITT.CHR not found in: /a"), without the program's
// name, each folder that could not be looked in with the reason ("/a (not a folder)"); empty
// when Folder holds both files.
std::string MissingDataLine(const DataFolder& folder);

// What a host does before it runs the program: chooses the folder from --dir (Option), the
// environment, the current directory and the executable's place, makes it the DOS current
// directory, and writes MissingDataLine after "PROGRAM: " on standard error when it is not
// empty. Returns the choice.
DataFolder EnterDataFolder(const std::string& program, const std::string& option);
