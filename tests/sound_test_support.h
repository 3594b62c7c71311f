// Helpers for the sound kit's tests: run a kit operation and catch the way
// it ends the program.
#pragma once

#include <string>
#include <vector>

#include "platform/core/headless_pc.h"
#include "platform/core/runtime.h"

namespace test_support {

struct KitExit {
  bool exited = false;
  int code = -1;
  std::string last_line;
  bool text_mode = false;
};

template <class Operation>
KitExit CatchKitExit(platform::HeadlessPc& pc, Operation operation) {
  KitExit result;
  try {
    operation();
  } catch (const platform::ProgramExit& exit) {
    result.exited = true;
    result.code = exit.code;
    const std::vector<std::string> lines = pc.TextLinesUtf8();
    if (!lines.empty()) result.last_line = lines.back();
    result.text_mode = pc.Mode() == platform::VideoMode::Text;
  }
  return result;
}

}  // namespace test_support
