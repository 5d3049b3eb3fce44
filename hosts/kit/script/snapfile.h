// A script's snap written to the file it names, the same way in every host that writes files:
// the folders it goes into made first, and a failure told on one line naming the script's line.
#pragma once

#include <string>

#include "hosts/kit/screen/png.h"
#include "hosts/kit/script/script.h"

// Writes Shot to the file Step names; when it cannot, writes
// "PROGRAM: SCRIPT:LINE: cannot write 'PATH': WHY" to standard error and returns false.
bool WriteSnap(const char* program, const std::string& scriptName, const ScriptStep& step,
               const PalettePng& shot);
