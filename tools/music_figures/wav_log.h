// Reading a capture's audio: the 16-bit stereo WAV.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace music_figures {

struct Stereo {
  uint32_t rate_hz = 0;
  std::vector<float> left, right;  // full scale is 1
};

// Throws std::runtime_error with the reason on a file it cannot use.
Stereo ReadWav(const std::string& path);

}  // namespace music_figures
