// Snaps written to their files.
#include "hosts/kit/script/snapfile.h"

#include <cstdio>

#include "hosts/kit/output/atomicfile.h"

bool WriteSnap(const char* program, const std::string& scriptName, const ScriptStep& step,
               const PalettePng& shot) {
  std::string why;
  if (MakeFolderFor(step.path, why) && WritePalettePng(step.path, shot, &why)) return true;
  std::fprintf(stderr, "%s: %s:%d: cannot write '%s': %s\n", program, scriptName.c_str(), step.line,
               step.path.c_str(), why.c_str());
  return false;
}
