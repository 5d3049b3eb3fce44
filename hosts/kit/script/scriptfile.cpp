// A script file opened for reading: a file (in binary mode, as the system's files.h opens every
// file) or standard input, refused when it is a folder.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "hosts/kit/script/script.h"
#include "hosts/kit/system/files.h"

ScriptFile OpenScriptFile(const std::string& path) {
  ScriptFile script;
  script.fd = path == "-" ? STDIN_FILENO : OpenToRead(path);
  if (script.fd < 0) {
    script.fault = std::strerror(errno);
    return script;
  }
  struct stat info {};
  if (fstat(script.fd, &info) == 0 && S_ISDIR(info.st_mode)) {
    script.fd = -1;
    script.fault = std::strerror(EISDIR);
    return script;
  }
  if (S_ISREG(info.st_mode)) script.start = lseek(script.fd, 0, SEEK_CUR);
  return script;
}

