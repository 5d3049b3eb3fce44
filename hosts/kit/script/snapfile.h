// A script's snaps written to their files, the same way in every host that writes files. A
// script comes from anywhere (a recording someone sent), so what it names stays inside one
// snap folder that the user chose (the current one unless told otherwise): the parser already
// keeps a snap's path relative and free of "..", and here a path that a symbolic link inside
// the folder would lead out of it is refused, and so is one onto a file the run must not lose
// (the script being played, the data files, the run's other outputs). The folders a snap goes
// into are made, and a refusal or a failure is told on one line naming the script's line.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "hosts/kit/screen/png.h"
#include "hosts/kit/script/script.h"

class SnapFolder {
 public:
  // Snaps of the script named ScriptName go under Folder ("" for the current folder); Program
  // starts the lines on standard error.
  SnapFolder(std::string program, std::string scriptName, std::string folder = "")
      : program_(std::move(program)), script_(std::move(scriptName)), folder_(std::move(folder)) {}

  // No snap may write over Path (which need not exist yet); What names it in the refusal ("the
  // script being played", "the data file EGAVGA.BGI").
  void Keep(const std::string& path, const std::string& what);

  // Where a snap of Step's path is written ("FOLDER/PATH", or PATH in the current folder), or,
  // in Fault, why it may not be: a link that leads out of the folder, a file that is kept.
  struct Target {
    std::string path;
    std::string fault;
  };
  Target Resolve(const ScriptStep& step) const;

  // Writes Shot to the file Step names; when it may not or cannot, writes "PROGRAM:
  // SCRIPT:LINE: WHY" to standard error and returns false.
  bool Write(const ScriptStep& step, const PalettePng& shot) const;

 private:
  std::string program_, script_, folder_;
  std::vector<std::pair<std::string, std::string>> kept_;  // path, what it is
};
