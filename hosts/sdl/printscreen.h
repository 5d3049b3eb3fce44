// The window's Print Screen: the screen as a palette PNG, the same picture the runner's snaps
// write, in a numbered file (entrybox-0001.png, the first number not taken) in a folder of
// its own choosing, and a line on standard error saying where.
#pragma once

#include <string>

class ScreenshotFolder {
 public:
  // Shots go to Folder; "" is the current folder.
  explicit ScreenshotFolder(std::string folder = "") : folder_(std::move(folder)) {}

  // Whether a file can be made in the folder (by making one and removing it again); false,
  // with Reason.
  bool CheckWritable(std::string& reason) const;
  // Writes the screen as it is now to the next free name; says where, or why not, on
  // standard error. The name written inside the folder ("entrybox-0001.png"), or "" when none
  // was.
  std::string Take();
  // Whether a Take wrote nothing.
  bool Failed() const { return failed_; }

 private:
  std::string folder_;
  int last_ = 0;         // the number of the last shot this run
  bool failed_ = false;  // a shot could not be written
};
