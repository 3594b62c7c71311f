// Shared by the fuzz targets that drive the sound kit: each input is handled
// in a scratch directory of the target's own, and a step that ends the
// program yields its exit status.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "platform/core/runtime.h"

namespace fuzz_support {

// The loader looks in the current directory, so each input is handled in a
// directory of the fuzzer's own and the previous one is restored after it.
class InScratchDirectory {
 public:
  InScratchDirectory() : previous_(open(".", O_RDONLY | O_DIRECTORY)) {
    static const std::filesystem::path scratch = [] {
      char pattern[] = "/tmp/vexilune-fuzz-XXXXXX";
      if (mkdtemp(pattern) == nullptr) std::abort();
      std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(scratch, ignored);
      });
      return std::filesystem::path(pattern);
    }();
    if (previous_ < 0 || chdir(scratch.c_str()) != 0) std::abort();
  }
  ~InScratchDirectory() {
    if (fchdir(previous_) != 0) std::abort();
    close(previous_);
  }
  InScratchDirectory(const InScratchDirectory&) = delete;
  InScratchDirectory& operator=(const InScratchDirectory&) = delete;

 private:
  int previous_;
};

// Runs `step`; yields the exit status it ended the program with, or -1.
template <typename Step>
int ExitStatusOf(Step step) {
  try {
    step();
  } catch (const platform::ProgramExit& exit) {
    return exit.code;
  }
  return -1;
}

}  // namespace fuzz_support
