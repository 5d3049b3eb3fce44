// The data files as the page carries them: compiled into the program (pagefiles.cmake writes
// their bytes into a source at build time) and put on the program's disk (pagedisk.h) before
// the program starts, where it opens and reads them as files of its current directory.
#pragma once

#include <cstddef>

struct PageFile {
  const char* name;            // the file's name in the program's current directory
  const unsigned char* bytes;  // its contents
  size_t size;                 // and their length
};

// Every data file of the page, kPageFileCount of them.
extern const PageFile kPageFiles[];
extern const size_t kPageFileCount;
