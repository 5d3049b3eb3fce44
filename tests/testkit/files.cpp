// Files for tests: bytes and text in and out, and scratch directories removed at the end.
#include "tests/testkit/files.h"

#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <system_error>

namespace fs = std::filesystem;

std::vector<uint8_t> ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
  WriteText(path, {reinterpret_cast<const char*>(bytes.data()), bytes.size()});
}

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteText(const fs::path& path, std::string_view text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

ScratchDir::ScratchDir(const std::string& tag, Entry entry) {
  // A name no other directory has, made by this process alone (create_directory refuses one
  // that is there): six random letters and digits, tried again when taken.
  constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device random;
  const fs::path temp = fs::temp_directory_path();
  for (int tries = 0; path_.empty(); ++tries) {
    std::string name = "entrybox-" + tag + "-";
    for (int i = 0; i < 6; ++i) name += kLetters[random() % 36];
    std::error_code error;
    if (fs::create_directory(temp / name, error)) {
      path_ = temp / name;
    } else if (error || tries == 100) {
      throw std::runtime_error("cannot make " + (temp / name).string() + ": " + error.message());
    }
  }
  if (entry == kEnter) {
    before_ = fs::current_path();
    fs::current_path(path_);
  }
}

ScratchDir::~ScratchDir() {
  std::error_code ignored;  // a destructor must not throw; a leftover directory does no harm
  if (!before_.empty()) fs::current_path(before_, ignored);
  fs::remove_all(path_, ignored);
}

void ScratchDir::Leave() {
  if (before_.empty()) return;
  fs::current_path(before_);
  before_.clear();
}
