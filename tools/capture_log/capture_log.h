// The capture's per-frame log (its --log CSV), read back by the tools that
// measure a capture.
#pragma once

#include <string>
#include <vector>

namespace capture_log {

struct Row {
  int frame = 0;
  double time_s = 0;
  int position = 0;
  int row = 0;
  bool graphics = false;
  std::string display_crc32;
  std::string palette_crc32;
};

// The rows in file order. Throws std::runtime_error with the reason on a file
// that cannot be read or is not a frame log.
std::vector<Row> Read(const std::string& path);

}  // namespace capture_log
