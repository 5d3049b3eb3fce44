// Output files written whole or not at all: the bytes go to a temporary file in the same
// folder, which is renamed over the target only once everything is written. A target that is
// a device or a pipe (/dev/stdout, /dev/null) is written in place instead.
#pragma once

#include <cstdint>
#include <span>
#include <string>

// Writes Bytes to Path atomically; false, with Reason (the system's message, e.g. "No space
// left on device"), when any step fails, and then nothing is left behind.
bool WriteFileAtomically(const std::string& path, std::span<const uint8_t> bytes,
                         std::string& reason);

// A file that grows as things happen (a recording): Path is made atomically holding Bytes, as
// WriteFileAtomically makes it, and stays open for appending; the descriptor, or -1 with Reason
// when it cannot be made (nothing is left behind then). A device or pipe is opened in place.
int CreateFileForAppending(const std::string& path, std::span<const uint8_t> bytes,
                           std::string& reason);

// Makes the folders Path goes into where they are missing (as mkdir -p does); false, with
// Reason, when one cannot be made.
bool MakeFolderFor(const std::string& path, std::string& reason);
