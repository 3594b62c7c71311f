// Shared helpers for tests that run the program on the headless PC.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace test_support {

// setenv, which Windows' C library calls _putenv_s.
inline void SetEnvironment(const char* name, const char* value) {
#ifdef _WIN32
  _putenv_s(name, value);
#else
  setenv(name, value, 1);
#endif
}

// A fresh directory that the test runs in, removed afterwards.
class ScratchDirectory {
 public:
  ScratchDirectory() {
    // A name nobody has: create_directory fails on an existing one.
    std::random_device random;
    for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
      const std::filesystem::path candidate =
          std::filesystem::temp_directory_path() / ("vexilune-test-" + std::to_string(random()));
      if (std::filesystem::create_directory(candidate)) path_ = candidate;
    }
    if (path_.empty()) throw std::runtime_error("no scratch directory could be made");
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(path_);
  }
  ~ScratchDirectory() {
    std::filesystem::current_path(previous_);
    std::error_code ignored;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
  std::filesystem::path previous_;
};

inline void WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline std::vector<uint8_t> ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// SOUND.CFG holding the "No Sound" device: 4, 1, -1, -1, -1, 44100, 0.
inline std::vector<uint8_t> NoSoundConfig() {
  return {4, 0, 1, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x44, 0xAC, 0, 0};
}

// A file committed with the sources, by its path from the top of the tree. A
// missing one fails the test that needs it and names it, never skips it.
inline ::testing::AssertionResult CommittedFile(const std::filesystem::path& relative) {
  if (std::filesystem::is_regular_file(std::filesystem::path(VEXILUNE_SOURCE_DIR) / relative)) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "the committed file " << relative.string() << " is missing";
}

// The committed data files the program reads from its directory. A test that
// needs one asserts CommittedFile() first; some replace them with their own.
inline void CopyDataFiles(const std::filesystem::path& to) {
  const std::filesystem::path assets = std::filesystem::path(VEXILUNE_SOURCE_DIR) / "assets";
  for (const char* name : {"vexilune.mod", "vexilune.fnt"}) {
    std::error_code ignored;
    std::filesystem::copy_file(assets / name, to / name, std::filesystem::copy_options::overwrite_existing,
                               ignored);
  }
}

}  // namespace test_support
