// Files for tests: whole files read and written as bytes or text, and a scratch directory (a fresh
// empty directory under the system's temporary one, optionally made the working directory,
// and removed, the old working directory back, at the end of its scope).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// The bytes of the file at Path; none when it cannot be read.
std::vector<uint8_t> ReadBytes(const std::filesystem::path& path);

// Replaces the file at Path with Bytes.
void WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);

// The file at Path as text, byte for byte; empty when it cannot be read.
std::string ReadText(const std::filesystem::path& path);

// Replaces the file at Path with Text, byte for byte.
void WriteText(const std::filesystem::path& path, std::string_view text);

// A directory of a test's own, removed with everything in it at the end of its scope.
class ScratchDir {
 public:
  // Whether the directory becomes the working directory while it exists.
  enum Entry { kStayOutside, kEnter };

  // Makes TMP/entrybox-TAG-XXXXXX (unique) and enters it when Entry says so; throws
  // std::runtime_error when it cannot be made.
  explicit ScratchDir(const std::string& tag, Entry entry = kStayOutside);
  // Leaves the directory if it was entered, then removes it with everything in it.
  ~ScratchDir();
  // Not copied: one directory is removed once.
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  // The directory's absolute path.
  const std::filesystem::path& Path() const { return path_; }
  // Goes back to the working directory from before it was entered; does nothing otherwise.
  void Leave();

 private:
  std::filesystem::path path_;    // the directory, absolute
  std::filesystem::path before_;  // empty unless the directory is entered now
};
