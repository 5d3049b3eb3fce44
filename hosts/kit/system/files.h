// The file calls that differ between the systems, on the C library's descriptors (ints, which
// read, write and close take on both) and UTF-8 names (filenames.h): every file opened in binary
// mode, and never handed to a child process (POSIX's O_CLOEXEC, Windows's _O_NOINHERIT).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

// Opens the file Name to read it: its descriptor, or -1 with errno (EISDIR for a folder).
int OpenToRead(const std::string& name);

// What a path names, links followed: nothing there (or nothing the system lets one see), a
// regular file, a folder, or anything else (a device, a terminal, a pipe).
enum class PathKind { kNone, kFile, kFolder, kOther };
PathKind KindOf(const std::string& name);

// What a target of kind kOther is told with when it is a pipe that nothing reads: opening one
// for writing would wait for a reader.
inline constexpr const char* kNoReader = "it is a pipe that nothing reads from";

// Opens Name, which exists and is of kind kOther, to be written in place: without waiting for
// a pipe's reader (refused with kNoReader when it has none), and then for writes that wait, as
// to any file. The descriptor, or -1 with Reason.
int OpenInPlace(const std::string& name, std::string& reason);

// A new hidden temporary file in Folder ("" for the current one, else ending in a separator):
// Folder + ".entrybox-" and six characters, made for this process alone (it refuses a name
// that exists). Its descriptor, for writing, with the name in Name; -1 with errno.
int MakeTemporary(const std::string& folder, std::string& name);

// A file with no name in Folder ("" for the current one), for NameUnnamed to link in once it
// is whole (Linux's O_TMPFILE): nothing is left of it however the process ends. -1 with errno:
// EOPNOTSUPP where the system or the file system cannot (Windows has no such file), or the
// folder's own fault (ENOENT, ENOTDIR, EACCES, ...).
int OpenUnnamed(const std::string& folder);

// Gives the unnamed file Fd the name Name; false with errno (EEXIST when it is taken).
bool NameUnnamed(int fd, const std::string& name);

// Gives a temporary file that MakeTemporary made what a file made in its folder would have:
// on POSIX the permissions the umask leaves (it was made 0600); on Windows it is no longer
// hidden. False with errno.
bool FinishTemporary(int fd);

// Puts the temporary file Temp, open as Fd, in place of the file Target in one step, replacing
// what is there (rename; on Windows MoveFileExW with MOVEFILE_REPLACE_EXISTING, which moves no
// open file: Fd is closed first). Without Append, Fd is closed and set to -1; with it, Fd is
// left open for appending to the file now at Target (on Windows opened again once moved).
// False with errno when the move fails (Fd may then be closed and -1 already; Temp is still
// there).
bool PlaceTemporary(int& fd, const std::string& temp, const std::string& target, bool append);

// Removes the file Name; false with errno. On POSIX safe in a signal handler.
bool RemoveFile(const char* name);

// Writes what was written to Fd through to the disk (fdatasync; on Windows _commit); false with
// errno.
bool SyncFile(int fd);

// What tells two names of one file apart from two files: the device (the volume) and the
// file's number on it, and whether it is a character device (a terminal, the null device),
// which takes any number of writers.
struct FileIdentity {
  uint64_t device = 0, file = 0;
  bool character = false;
};
// Name's identity; nothing when Name is not there or cannot be looked at.
std::optional<FileIdentity> IdentityOf(const std::string& name);
