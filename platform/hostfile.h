// The host machine's files as the PC's disk: a file read whole for the graphics kernel, and the
// names that are rooted on the host, which the DOS current directory does not go in front of.
// The systems differ here, so each has its file (hostfile_posix.cpp, hostfile_windows.cpp)
// that the build chooses; a name is UTF-8 text on both.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The bytes of the file at Path, or nothing when it can't be opened or is no regular file (a
// folder, a pipe or a device is as good as missing, and opening one never waits for a writer);
// a file longer than MaxBytes comes back empty (too long to be valid).
std::optional<std::vector<uint8_t>> ReadHostFile(const std::string& path, size_t maxBytes);

// Whether C parts the folders of a host's path: '/', and on Windows '\\' too.
bool IsHostSeparator(char c);

// Whether Name is rooted on the host, so that a folder in front of it would change what it
// names: "/x" on POSIX; on Windows also "\x", "\\server\share\x" and a drive's "C:\x" or "C:x".
bool IsRootedHostPath(const std::string& name);
