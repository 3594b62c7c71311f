// Reading a capture's two outputs: the 16-bit stereo WAV and the frame log.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace music_figures {

struct Stereo {
  uint32_t rate_hz = 0;
  std::vector<float> left, right;  // full scale is 1
};

struct LoggedFrame {
  double time_s = 0;
  int position = 0;
  int row = 0;
  bool graphics = false;
};

// Both throw std::runtime_error with the reason on a file they cannot use.
Stereo ReadWav(const std::string& path);
std::vector<LoggedFrame> ReadLog(const std::string& path);

}  // namespace music_figures
