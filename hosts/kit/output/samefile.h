// Whether two paths name one file, so that a host can refuse two outputs onto it (one would
// overwrite the other) or an output onto an input: the same file where both exist (the same
// device and inode, whatever links or names lead there), the same place once resolved where
// neither does yet. A character device (/dev/null, a terminal) takes any number of writers
// and is never the same file.
#pragma once

#include <string>

bool SameFile(const std::string& a, const std::string& b);
