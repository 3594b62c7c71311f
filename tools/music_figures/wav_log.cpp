// Reads a 16-bit stereo PCM WAV.
#include "wav_log.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace music_figures {

namespace {

// Loads the whole file into memory, walks its RIFF chunks and splits interleaved samples into two
// float channels. The format chunk must come before the data chunk, and the first data chunk ends
// the walk. Le does no bounds check, so callers establish the range first.
uint32_t Le(const std::vector<uint8_t>& b, std::size_t at, int bytes) {
  uint32_t value = 0;
  for (int i = bytes - 1; i >= 0; --i) value = value << 8 | b[at + static_cast<std::size_t>(i)];
  return value;
}

}  // namespace

Stereo ReadWav(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<uint8_t> b{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0) {
    throw std::runtime_error(path + ": not a WAV file");
  }
  Stereo out;
  bool format_ok = false;
  for (std::size_t at = 12; at + 8 <= b.size();) {
    const uint32_t size = Le(b, at + 4, 4);
    const std::size_t body = at + 8;
    if (std::memcmp(b.data() + at, "fmt ", 4) == 0 && size >= 16 && body + 16 <= b.size()) {
      format_ok = Le(b, body, 2) == 1 && Le(b, body + 2, 2) == 2 && Le(b, body + 14, 2) == 16;
      out.rate_hz = Le(b, body + 4, 4);
    } else if (std::memcmp(b.data() + at, "data", 4) == 0) {
      if (!format_ok) throw std::runtime_error(path + ": not 16-bit stereo PCM");
      // A declared size beyond the end of the file is cut to the bytes present, and a partial last
      // frame is dropped: 4003 bytes give 1000 frames.
      const std::size_t frames = std::min<std::size_t>(size, b.size() - body) / 4;
      out.left.resize(frames);
      out.right.resize(frames);
      for (std::size_t i = 0; i < frames; ++i) {
        out.left[i] = static_cast<int16_t>(Le(b, body + 4 * i, 2)) / 32768.0f;
        out.right[i] = static_cast<int16_t>(Le(b, body + 4 * i + 2, 2)) / 32768.0f;
      }
      return out;
    }
    // An odd-sized chunk is followed by a pad byte, so size 5 advances 6 bytes past the body's
    // start.
    at = body + size + (size & 1);
  }
  throw std::runtime_error(path + ": no audio data");
}

}  // namespace music_figures
